#pragma once
// A fresh planner database per test on the backend the test is instantiated for: an SQLite
// file in a private directory, or a private schema on the PostgreSQL server that the libpq
// environment names (scripts/with-postgres.sh). Without a reachable server the PostgreSQL
// cases skip and say so. The planner's tables come from the statements the build wrote from
// the schema file (tests/common/planner_tables.cpp, in ORV_PLANNER_TABLES), so that the
// database layer's tests need not link the schema kit above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "tests/platform/db/TestServer.h"

class DbTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        if (isPostgres()) {
            schema_ = TestServer::uniqueSchemaName("orvtest");
            server_->createSchema(schema_);
        }
        useAliases("[TESTDB]\n" + aliasTarget());
        db_ = std::make_unique<TDatabase>();
        db_->DatabaseName("OrvellarDB");
        db_->AliasName("TESTDB");
        db_->LoginPrompt(false);
        createPlannerTablesIfEmpty();
    }

    void TearDown() override {
        db_.reset();
        BackendTest::TearDown();
    }

    // The planner's tables and version row in one transaction, as the planner makes them on its
    // first start; a database that holds tables already is left as it is.
    void createPlannerTablesIfEmpty() {
        if (!db_->connection().listTables().empty()) return;
        const std::string path = std::string(ORV_PLANNER_TABLES) + (isPostgres() ? "/postgresql.sql" : "/sqlite.sql");
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no planner tables in " << path;
        std::stringstream script;
        script << in.rdbuf();
        const std::string text = script.str();
        db_->StartTransaction();
        for (std::size_t at = 0, end; (end = text.find("\n/\n", at)) != std::string::npos; at = end + 3)
            exec(text.substr(at, end - at).c_str());
        db_->Commit();
    }

    // The lines of an alias section that reach the test database.
    std::string aliasTarget() const {
        return isPostgres() ? "driver=postgresql\noptions=-csearch_path=" + schema_ + "\n"
                            : "driver=sqlite\npath=" + dir_ + "/test.db\n";
    }
    // The planner brings its own connection of that name, on the main alias: the test's own one
    // goes, and ORVELLA (with any further sections) reaches the test database.
    void usePlannersConnection(const std::string& furtherAliases = "") {
        db_.reset();
        useAliases("[ORVELLA]\n" + aliasTarget() + furtherAliases);
    }

    // A query on the test database holding these lines.
    std::unique_ptr<TQuery> query(std::initializer_list<const char*> lines) {
        auto q = std::make_unique<TQuery>();
        q->DatabaseName("OrvellarDB");
        for (const char* line : lines) q->SQL().Add(line);
        return q;
    }

    void exec(const char* sql) { query({sql})->ExecSQL(); }

    // A connection of its own to the test database under that name, as another planner or
    // program has one.
    std::unique_ptr<TDatabase> otherConnection(const std::string& name) {
        auto other = std::make_unique<TDatabase>();
        other->DatabaseName(name);
        other->AliasName("TESTDB");
        other->LoginPrompt(false);
        return other;
    }
    // Runs a statement on the connection of that name.
    static void execOn(const std::string& databaseName, const char* sql) {
        TQuery q;
        q.DatabaseName(databaseName);
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    // The single value of a one-row query, as UTF-8 text.
    std::string scalar(const char* sql) {
        auto q = query({sql});
        q->Open();
        return q->Fields(0).AsUtf8();
    }

    std::string schema_;
    std::unique_ptr<TDatabase> db_;
};
