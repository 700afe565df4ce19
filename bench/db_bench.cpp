// The database layer against the raw sqlite3 API on the same work, at 50,000, 200,000 and
// 800,000 activities (1x, 4x, 16x): inserting them in one transaction, and walking a query over
// all of them, buffered (the dataset keeps every row for walking back; target: at most 1.5 times
// the sqlite3 loop at every size, the ratio not growing with the size) and in one direction only.
// Each benchmark runs both sides in turn (bench/SideBySide.h); the growth counters compare each
// size with the first. The database lives in a folder of the benchmark's own, removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/SideBySide.h"
#include "common/PlannerSchema.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSession.h"

namespace {

constexpr int kRounds = 5;
constexpr std::int64_t kBaseRows = 50000;

// One SQLite database with the planner's tables for the whole run.
struct BenchDatabase {
    BenchDatabase() {
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvdbbench.XXXXXX";
        if (!::mkdtemp(dir.data())) std::abort();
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
        rows = 0;
    }
    std::string dir, path;
    TDatabase db;
    int rows = 0;  // activities 1..rows are stored
};

BenchDatabase& bench() {
    static BenchDatabase instance;
    return instance;
}

Timestamp startOf(int i) { return Timestamp{2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, i % 1000}; }

void insertThroughLayer(int rows) {
    TDatabase& db = bench().db;
    TQuery q;
    q.DatabaseName("OrvellarDB");
    q.SQL().Add(
        "insert into activities (id, task, starttime, endtime, transfered) values (:id, :task, :start, :end, :t)");
    db.StartTransaction();
    for (int i = 1; i <= rows; ++i) {
        q.ParamByName("id").AsInteger(i);
        q.ParamByName("task").AsInteger(i % 97);
        q.ParamByName("start").AsTimestamp(startOf(i));
        q.ParamByName("end").AsTimestamp(startOf(i + 1));
        q.ParamByName("t").AsUtf8(i % 2 ? "X" : "");
        q.ExecSQL();
    }
    db.Commit();
}

void insertThroughSqlite(int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(bench().path.c_str(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into activities (id, task, starttime, endtime, transfered) values (?1, ?2, ?3, ?4, ?5)",
                       -1, &stmt, nullptr);
    for (int i = 1; i <= rows; ++i) {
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

// Activities 1..rows, and no others.
void fill(int rows) {
    if (bench().rows == rows) return;
    bench().clear();
    insertThroughSqlite(rows);
    bench().rows = rows;
}

void BM_Insert(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const bench::Rounds rounds = bench::sideBySidePrepared(
        state, [&] { insertThroughLayer(rows); }, [&] { insertThroughSqlite(rows); }, [] { bench().clear(); });
    bench::setGrowthCounters(state, "Insert", kBaseRows, rounds);
    bench().clear();
    state.SetItemsProcessed(state.iterations() * 2 * rows);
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

// The same walk as a plain sqlite3 loop on a connection of its own, reading the texts where the
// engine holds them.
void walkSqlite(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select id, task, starttime, endtime, transfered from activities order by id", -1, &stmt,
                       nullptr);
    long long sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int c) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        };
        sum += sqlite3_column_int(stmt, 0) + sqlite3_column_int(stmt, 1) + parseTimestamp(text(2))->millisecond +
               parseTimestamp(text(3))->second + static_cast<long long>(text(4).size());
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
}

template <bool UniDirectional>
void BM_Walk(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    fill(rows);
    sqlite3* db = nullptr;
    sqlite3_open(bench().path.c_str(), &db);
    const bench::Rounds rounds =
        bench::sideBySide(state, [] { walkLayer(UniDirectional); }, [&] { walkSqlite(db); });
    bench::setGrowthCounters(state, UniDirectional ? "Walk/unidirectional" : "Walk/buffered", kBaseRows, rounds);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 2 * rows);
}

void sizes(benchmark::internal::Benchmark* b) {
    bench::sizes<kBaseRows>(b);
    b->Iterations(kRounds)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Walk<false>)->Name("Walk/buffered")->Apply(sizes);
BENCHMARK(BM_Walk<true>)->Name("Walk/unidirectional")->Apply(sizes);
BENCHMARK(BM_Insert)->Name("Insert")->Apply(sizes);
