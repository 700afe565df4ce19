#pragma once
// An embedded planner database for a benchmark: the planner's tables and date formats, in a
// folder of its own that is removed with it.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"
#include "common/PlannerSchema.h"

class PlannerBenchDatabase {
public:
    // The folder is made in /tmp from the pattern, e.g. "/tmp/orvbench.XXXXXX".
    explicit PlannerBenchDatabase(std::string pattern) : dir(::mkdtemp(pattern.data())) {
        std::ofstream(dir + "/aliases.ini") << "[BENCH]\ndriver=sqlite\npath=" << dir << "/bench.db\n";
        ::setenv("VOK_ALIASES", (dir + "/aliases.ini").c_str(), 1);
        Session().Open();
        db.DatabaseName(plannerDatabaseName);
        db.AliasName("BENCH");
        vok::vcl::createPlannerTables(db);
        setPlannerDateFormats();
    }
    PlannerBenchDatabase(const PlannerBenchDatabase&) = delete;
    PlannerBenchDatabase& operator=(const PlannerBenchDatabase&) = delete;
    ~PlannerBenchDatabase() {
        db.Close();
        std::filesystem::remove_all(dir);
    }

    void run(const std::string& sql) {
        TQuery q;
        q.DatabaseName(plannerDatabaseName);
        q.SQL().Add(sql);
        q.ExecSQL();
    }

    const std::string dir;
    TDatabase db;
};
