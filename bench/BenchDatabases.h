#pragma once
// The databases of a benchmark that runs on both backends: a private folder for the SQLite files
// and the aliases file, and databases of its own on the PostgreSQL server of the libpq
// environment (scripts/with-postgres.sh) when one answers. All of it goes again at the end.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"

class BenchDatabases {
public:
    // The folder is made in the temporary folder from the name ("orvold" gives orvold.XXXXXX).
    explicit BenchDatabases(const std::string& name) {
        const char* tmp = std::getenv("TMPDIR");
        dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
        made_ = ::mkdtemp(dir_.data()) != nullptr;
        try {
            server_ = std::make_unique<PgConnection>(std::vector<std::pair<std::string, std::string>>{});
        } catch (const EDatabaseError& e) {
            std::printf("no PostgreSQL server (%s): left out\n", e.what());
        }
    }
    BenchDatabases(const BenchDatabases&) = delete;
    BenchDatabases& operator=(const BenchDatabases&) = delete;
    ~BenchDatabases() {
        Session().Close();
        for (const std::string& database : databases_) server_->prepare("drop database " + database)->execute({});
        if (made_) std::filesystem::remove_all(dir_);
    }

    bool made() const { return made_; }
    bool hasServer() const { return server_ != nullptr; }

    // An alias on an SQLite file in the folder.
    void sqlite(const std::string& alias) {
        aliases_ += "[" + alias + "]\ndriver=sqlite\npath=" + dir_ + "/" + alias + ".db\n";
    }
    // An alias on a database of its own on the server (one an earlier run left is made anew).
    void postgres(const std::string& alias, const std::string& database) {
        server_->prepare("drop database if exists " + database)->execute({});
        server_->prepare("create database " + database)->execute({});
        databases_.push_back(database);
        aliases_ += "[" + alias + "]\ndriver=postgresql\ndbname=" + database + "\n";
    }
    // Writes the aliases file, points the session at it and opens the session.
    void open() {
        std::ofstream(dir_ + "/aliases.ini") << aliases_;
        ::setenv("VOK_ALIASES", (dir_ + "/aliases.ini").c_str(), 1);
        Session().Open();
    }

private:
    std::string dir_, aliases_;
    bool made_ = false;
    std::unique_ptr<PgConnection> server_;
    std::vector<std::string> databases_;
};

// Runs one statement on the named connection.
inline void runSql(const char* connection, const std::string& sql) {
    TQuery q;
    q.DatabaseName(connection);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// Rows 1..n of a generated series named g(i), in the backend's SQL.
inline std::string numberSeries(bool postgres, int n) {
    return postgres ? "generate_series(1, " + std::to_string(n) + ") g(i)"
                    : "(with recursive s(i) as (select 1 union all select i + 1 from s where i < " + std::to_string(n) +
                          ") select i from s) g";
}
