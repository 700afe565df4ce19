// The database layer against the raw sqlite3 API on the same work: inserting 200,000
// activities in one transaction, and walking a query over all of them (WalkRatio runs both
// walks and prints their ratio).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/PlannerSchema.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"

namespace {

constexpr int kRows = 200000;

// One SQLite database with the planner's tables for the whole run.
struct BenchDatabase {
    BenchDatabase() {
        char pattern[] = "/tmp/orvbench.XXXXXX";
        dir = ::mkdtemp(pattern);
        path = dir + "/bench.db";
        std::ofstream(dir + "/aliases.ini") << "[BENCH]\ndriver=sqlite\npath=" << path << "\n";
        ::setenv("VOK_ALIASES", (dir + "/aliases.ini").c_str(), 1);
        Session().Open();
        db.DatabaseName("OrvellarDB");
        db.AliasName("BENCH");
        vok::vcl::createPlannerTables(db);
    }
    ~BenchDatabase() {
        db.Close();
        std::filesystem::remove_all(dir);
    }
    void clear() {
        TQuery q;
        q.DatabaseName("OrvellarDB");
        q.SQL().Add("delete from activities");
        q.ExecSQL();
    }
    std::string dir, path;
    TDatabase db;
};

BenchDatabase& bench() {
    static BenchDatabase instance;
    return instance;
}

Timestamp startOf(int i) { return Timestamp{2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, i % 1000}; }

void insertThroughLayer() {
    TDatabase& db = bench().db;
    TQuery q;
    q.DatabaseName("OrvellarDB");
    q.SQL().Add(
        "insert into activities (id, task, starttime, endtime, transfered) values (:id, :task, :start, :end, :t)");
    db.StartTransaction();
    for (int i = 1; i <= kRows; ++i) {
        q.ParamByName("id").AsInteger(i);
        q.ParamByName("task").AsInteger(i % 97);
        q.ParamByName("start").AsTimestamp(startOf(i));
        q.ParamByName("end").AsTimestamp(startOf(i + 1));
        q.ParamByName("t").AsUtf8(i % 2 ? "X" : "");
        q.ExecSQL();
    }
    db.Commit();
}

void insertThroughSqlite() {
    sqlite3* db = nullptr;
    sqlite3_open(bench().path.c_str(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into activities (id, task, starttime, endtime, transfered) values (?1, ?2, ?3, ?4, ?5)",
                       -1, &stmt, nullptr);
    for (int i = 1; i <= kRows; ++i) {
        std::string start = formatTimestamp(startOf(i)), end = formatTimestamp(startOf(i + 1));
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_int(stmt, 2, i % 97);
        sqlite3_bind_text(stmt, 3, start.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, end.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, i % 2 ? "X" : "", -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

template <void (*Insert)()>
void BM_Insert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        bench().clear();
        state.ResumeTiming();
        Insert();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void fillOnce() {
    static bool filled = false;
    if (!filled) {
        bench().clear();
        insertThroughSqlite();
        filled = true;
    }
}

// Walks every activity through the layer, buffered or one direction only.
void walkLayer(bool uniDirectional) {
    TQuery q;
    q.DatabaseName("OrvellarDB");
    q.SQL().Add("select id, task, starttime, endtime, transfered from activities order by id");
    q.UniDirectional(uniDirectional);
    long long sum = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        sum += q.Fields(0).AsInteger() + q.Fields(1).AsInteger() + q.Fields(2).AsTimestamp().millisecond +
               q.Fields(3).AsTimestamp().second + static_cast<long long>(q.Fields(4).AsUtf8().size());
    }
    benchmark::DoNotOptimize(sum);
}

// The same walk as a plain sqlite3 loop on a connection of its own.
void walkSqlite(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select id, task, starttime, endtime, transfered from activities order by id", -1, &stmt,
                       nullptr);
    long long sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))); };
        sum += sqlite3_column_int(stmt, 0) + sqlite3_column_int(stmt, 1) + parseTimestamp(text(2))->millisecond +
               parseTimestamp(text(3))->second + static_cast<long long>(text(4).size());
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
}

void BM_WalkLayer(benchmark::State& state) {
    fillOnce();
    for (auto _ : state) walkLayer(state.range(0) != 0);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WalkSqlite(benchmark::State& state) {
    fillOnce();
    sqlite3* db = nullptr;
    sqlite3_open(bench().path.c_str(), &db);
    for (auto _ : state) walkSqlite(db);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Both walks in turn, each iteration: the counters are the two times (the process's CPU time,
// which a busy machine disturbs less than the clock) and their ratio (target at most 1.5 for
// the buffered walk).
void BM_WalkRatio(benchmark::State& state) {
    fillOnce();
    sqlite3* db = nullptr;
    sqlite3_open(bench().path.c_str(), &db);
    auto cpu = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    double layer = 0, raw = 0;
    for (auto _ : state) {
        double start = cpu();
        walkLayer(state.range(0) != 0);
        layer += cpu() - start;
        start = cpu();
        walkSqlite(db);
        raw += cpu() - start;
    }
    sqlite3_close(db);
    state.counters["layer_ms"] = layer * 1000 / static_cast<double>(state.iterations());
    state.counters["sqlite3_ms"] = raw * 1000 / static_cast<double>(state.iterations());
    state.counters["ratio"] = layer / raw;
}

}  // namespace

BENCHMARK(BM_Insert<insertThroughLayer>)->Name("Insert/layer")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insert<insertThroughSqlite>)->Name("Insert/sqlite3")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkLayer)->Name("Walk/layer/unidirectional")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkLayer)->Name("Walk/layer/buffered")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkSqlite)->Name("Walk/sqlite3")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkRatio)->Name("WalkRatio/buffered")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WalkRatio)->Name("WalkRatio/unidirectional")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
