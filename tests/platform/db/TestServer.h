#pragma once
// The PostgreSQL server of the test run, which scripts/with-postgres.sh starts and names in the
// libpq environment (PGHOST, PGPORT, PGUSER, PGPASSWORD). Every test that reaches it goes through
// here: one connection for the test's own statements, private schemas dropped again at the end,
// and one way to skip, saying so, when no server answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Exception.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TSession.h"
#include "tests/vok/TemporaryDirectory.h"

// The password the test server takes: the run's own, handed over in PGPASSWORD, else any at
// all, for a server that trusts every connection.
inline std::string serverPassword() {
    const char* password = std::getenv("PGPASSWORD");
    return password && *password ? password : "not-checked-by-a-trusting-server";
}

class TestServer {
public:
    // Connects; without a reachable server reachable() is false and reason() says why.
    TestServer() {
        try {
            admin_ = std::make_unique<PgConnection>(std::vector<std::pair<std::string, std::string>>{});
        } catch (const EDatabaseError& e) {
            reason_ = e.what();
        }
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;
    // Drops the schemas made through createSchema, with everything in them.
    ~TestServer() {
        if (admin_)
            for (const std::string& schema : schemas_)
                admin_->prepare("drop schema " + schema + " cascade")->execute({});
    }

    bool reachable() const { return admin_ != nullptr; }
    const std::string& reason() const { return reason_; }
    PgConnection& connection() { return *admin_; }

    // A schema name no other test process uses: the prefix, this process and a counter.
    static std::string uniqueSchemaName(const std::string& prefix) {
        static int counter = 0;
        return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    }
    // Makes the schema; it goes again with this object.
    void createSchema(const std::string& name) {
        admin_->prepare("create schema " + name)->execute({});
        schemas_.push_back(name);
    }

private:
    std::unique_ptr<PgConnection> admin_;
    std::string reason_;
    std::vector<std::string> schemas_;
};

// Ends the test (from its body or SetUp) as skipped when the server is out of reach.
#define ORV_SKIP_WITHOUT_SERVER(server) \
    if (!(server).reachable()) GTEST_SKIP() << "no PostgreSQL server reachable, skipped: " << (server).reason()

// Makes this text, written to the file at path, the session's aliases file (over the default
// aliases) and opens the session again.
inline void useAliasesFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    // It may hold the test server's password: readable by its owner alone, or it is refused.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ::setenv("VOK_ALIASES", path.c_str(), 1);
    Session().Close();
    Session().Open();
}

// A test instantiated for each backend (ORV_BOTH_BACKENDS): a private folder with the aliases
// file, and on PostgreSQL the test server, the test skipped when none answers. A derived SetUp
// calls this one first and returns when IsSkipped(); a derived TearDown lets its connections go,
// then calls this one, which closes the session and drops the server's schemas.
class BackendTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dir_ = folder_.getRoot();
        if (isPostgres()) {
            server_.emplace();
            ORV_SKIP_WITHOUT_SERVER(*server_);
        }
    }
    void TearDown() override {
        Session().Close();
        server_.reset();
        ::unsetenv("VOK_ALIASES");
    }

    bool isPostgres() const { return std::string(GetParam()) == "postgresql"; }
    // The aliases file of the test: see useAliasesFile.
    void useAliases(const std::string& text) { useAliasesFile(dir_ + "/aliases.ini", text); }

    TemporaryDirectory folder_;
    std::string dir_;
    std::optional<TestServer> server_;  // on PostgreSQL
};

#define ORV_BOTH_BACKENDS(Suite)                                                         \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return std::string(info.param); })
