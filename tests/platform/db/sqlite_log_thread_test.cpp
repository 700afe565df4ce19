// The write-ahead log of an embedded database is copied back into its file by the connection's
// own thread: others read everything committed, the file receives the log without a further
// commit, and the log stays bounded however fast large commits follow each other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/db/SqliteChangedPages.h"
#include "platform/db/SqliteCheckpointer.h"
#include "platform/db/Exception.h"
#include "platform/db/SqliteConnection.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

constexpr int pageSize = 512;  // small pages: a long log in little data

void run(Connection& connection, const std::string& sql, const std::vector<FieldValue>& params = {}) {
    connection.prepare(sql)->execute(params);
}

std::int64_t count(Connection& connection) {
    const auto rows = connection.prepare("select count(*) from t");
    rows->execute({});
    rows->fetch();
    return *rows->value(0).integer();
}

// One transaction that writes about `pages` pages of the log.
void commitPages(Connection& connection, int pages) {
    connection.begin();
    const auto insert = connection.prepare("insert into t (b) values (zeroblob(?1))");
    for (int i = 0; i < pages; ++i) insert->execute({pageSize - 100});
    connection.commit();
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code missing;
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    return missing ? 0 : size;
}

class SqliteLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page size of a file changes outside the log only.
        SqliteConnection made(file_, false);
        run(made, "pragma journal_mode = delete");
        run(made, "pragma page_size = " + std::to_string(pageSize));
        run(made, "vacuum");
        run(made, "create table t (id integer primary key, b blob)");
        run(made, "pragma journal_mode = wal");
    }

    const TemporaryDirectory dir_;
    const std::string file_ = dir_.path("log.db");
    const std::string log_ = file_ + "-wal";
};

TEST_F(SqliteLogTest, ALargeCommitIsSeenByOthersAndReachesTheFileWithoutAnotherCommit) {
    auto writer = std::make_unique<SqliteConnection>(file_, false);
    SqliteConnection reader(file_, false);
    const std::uintmax_t before = sizeOf(file_);
    const int pages = 3 * SqliteCheckpointer::logPages;
    commitPages(*writer, pages);
    EXPECT_EQ(count(reader), pages) << "everything committed is read at once";
    // Copied by the writer's thread; nothing else happens meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sizeOf(file_) < before + static_cast<std::uintmax_t>(pages) * pageSize &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(sizeOf(file_), before + static_cast<std::uintmax_t>(pages) * pageSize)
        << "the log is copied into the file";
    writer.reset();  // the thread ends with its connection
    EXPECT_EQ(count(reader), pages);
}

// Rows of `pieces` bulk inserts of `pages` rows each (a row about a page), in the open transaction.
void insertPieces(Connection& connection, int pieces, int pages) {
    for (int piece = 0; piece < pieces; ++piece) {
        const auto rows = connection.bulkInsert("t", {"b"});
        for (int i = 0; i < pages; ++i) rows->add({std::string(pageSize - 100, 'x')});
        rows->finish();
    }
}

std::int64_t cacheSize(Connection& connection) {
    const auto size = connection.prepare("pragma cache_size");
    size->execute({});
    size->fetch();
    return *size->value(0).integer();
}

TEST_F(SqliteLogTest, RowsWrittenAheadStayTheTransactionsOwn) {
    SqliteConnection writer(file_, false), reader(file_, false);
    const int pages = 2 * SqliteCheckpointer::logPages;
    writer.begin();
    insertPieces(writer, 1, pages);
    writer.writeAhead().wait();
    EXPECT_GE(sizeOf(log_), static_cast<std::uintmax_t>(pages) * pageSize) << "written to the log";
    EXPECT_EQ(count(writer), pages);
    EXPECT_EQ(count(reader), 0) << "not committed: nobody else sees them";
    writer.rollback();
    EXPECT_EQ(count(writer), 0);
    EXPECT_EQ(count(reader), 0);
    commitPages(writer, 1);
    EXPECT_EQ(count(reader), 1) << "the log goes on after the rolled-back rows";
}

// A page logged and changed again would be rewritten in the log, and the commit would read back
// and seal anew everything logged from there on: pieces of a transaction stay out of the log
// until it is written ahead at once, and the commit then adds only its own last frame.
TEST_F(SqliteLogTest, AChangedPageGoesToTheLogOnceAheadOfTheCommit) {
    SqliteConnection writer(file_, false), reader(file_, false);
    const std::int64_t usualCache = cacheSize(writer);
    const std::uintmax_t frame = pageSize + 24;
    const int pieces = 5, pages = SqliteChangedPages::flushPages / 20;
    writer.begin();
    const std::uintmax_t before = sizeOf(log_);
    insertPieces(writer, pieces, pages);
    EXPECT_EQ(sizeOf(log_), before) << "the pieces' pages are still the cache's";
    EXPECT_GT(cacheSize(writer), usualCache) << "the cache holds the transaction's changes";
    writer.writeAhead().wait();
    const std::uintmax_t ahead = sizeOf(log_);
    EXPECT_GE(ahead, before + static_cast<std::uintmax_t>(pieces * pages) * frame);
    writer.commit();
    EXPECT_LE(sizeOf(log_), ahead + 2 * frame) << "the commit wrote no page again";
    EXPECT_EQ(count(reader), pieces * pages);
    EXPECT_EQ(cacheSize(writer), usualCache) << "the transaction's cache ends with it";

    // Nothing open, or nothing to write to: nothing to wait for.
    EXPECT_EQ(writer.writeAhead().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    SqliteConnection inMemory(":memory:", false);
    inMemory.begin();
    EXPECT_EQ(inMemory.writeAhead().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// However large a transaction grows, what it holds back from the log stays bounded, so that no
// single write-out of it is long; a rollback ends its cache too.
TEST_F(SqliteLogTest, ALargeTransactionsChangesGoToTheLogBeforeTheyPassABound) {
    SqliteConnection writer(file_, false);
    const std::int64_t usualCache = cacheSize(writer);
    const int piece = SqliteChangedPages::flushPages / 10, pieces = 40;
    writer.begin();
    const std::uintmax_t before = sizeOf(log_);
    insertPieces(writer, pieces, piece);
    writer.busy().wait();  // the last write-out runs on the connection's thread
    // The log's frames carry headers and index pages as well, so a transaction written out whole
    // can leave the log larger than its rows' pages: then nothing is held back.
    const std::uintmax_t changed = static_cast<std::uintmax_t>(pieces * piece) * pageSize,
                         logged = sizeOf(log_) - before;
    const std::uintmax_t held = changed > logged ? changed - logged : 0;
    EXPECT_LE(held, static_cast<std::uintmax_t>(SqliteChangedPages::flushPages + piece) * pageSize)
        << "held back from the log";
    writer.rollback();
    EXPECT_EQ(count(writer), 0);
    EXPECT_EQ(cacheSize(writer), usualCache);
}

// A large transaction's commit runs on the connection's thread while its own goes on: the
// statements it runs meanwhile wait for the commit, and the commit() that follows gives the
// commit's outcome. One that fails (a deferred reference to nothing) leaves the transaction to
// be rolled back.
TEST_F(SqliteLogTest, ACommitAsideEndsWithTheCommitThatFollows) {
    SqliteConnection writer(file_, false), reader(file_, false);
    const std::int64_t usualCache = cacheSize(writer);
    run(writer, "create table parent (id integer primary key)");
    run(writer,
        "create table child (id integer primary key, "
        "parent integer references parent (id) deferrable initially deferred)");
    const int pages = 2 * SqliteCheckpointer::logPages;
    writer.begin();
    insertPieces(writer, 1, pages);
    const std::shared_future<void> committed = writer.commitAside();
    EXPECT_EQ(count(writer), pages) << "the owner's statement waits for the commit, or comes before it";
    committed.wait();
    EXPECT_EQ(count(reader), pages) << "committed";
    EXPECT_EQ(writer.busy().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NO_THROW(writer.commit());
    EXPECT_EQ(cacheSize(writer), usualCache) << "the transaction's cache ends with it";

    writer.begin();
    insertPieces(writer, 1, pages);
    run(writer, "insert into child (id, parent) values (1, 42)");
    writer.commitAside().wait();
    EXPECT_THROW(writer.commit(), EDatabaseError) << "the commit's own error";
    writer.rollback();
    EXPECT_EQ(count(reader), pages) << "nothing of the failed transaction";
    EXPECT_EQ(count(writer), pages);
    EXPECT_EQ(cacheSize(writer), usualCache);
    commitPages(writer, 1);
    EXPECT_EQ(count(reader), pages + 1) << "the connection goes on";

    // Nothing open, or no thread of its own: committed by commit() alone.
    SqliteConnection inMemory(":memory:", false);
    run(inMemory, "create table t (id integer primary key, b blob)");
    inMemory.begin();
    run(inMemory, "insert into t (b) values (null)");
    EXPECT_EQ(inMemory.commitAside().wait_for(std::chrono::seconds(0)), std::future_status::ready);
    inMemory.commit();
    EXPECT_EQ(count(inMemory), 1);
}

// What was written ahead goes to the disk on the connection's thread; another thread waits for
// that before it has the commit run, also on a connection that is gone by then.
TEST_F(SqliteLogTest, TheSyncOfRowsWrittenAheadCanBeAwaitedOnAnyThread) {
    auto writer = std::make_unique<SqliteConnection>(file_, false);
    SqliteConnection reader(file_, false);
    const auto writeAhead = [&](int pages) {
        writer->begin();
        insertPieces(*writer, 1, pages);
        return writer->writeAhead();
    };
    const std::shared_future<void> synced = writeAhead(SqliteCheckpointer::logPages);
    std::thread([synced] { synced.wait(); }).join();
    writer->commit();
    EXPECT_EQ(count(reader), SqliteCheckpointer::logPages);

    const std::shared_future<void> abandoned = writeAhead(SqliteCheckpointer::logPages);
    writer.reset();  // rolled back, its thread ended
    std::thread([abandoned] { abandoned.get(); }).join();
    EXPECT_EQ(count(reader), SqliteCheckpointer::logPages);
}

// A sync asked for just before the log's thread is told to end still answers its waiters: none
// of them is left with a broken promise.
TEST_F(SqliteLogTest, ASyncAskedForAsTheLogsThreadEndsIsAnswered) {
    for (int i = 0; i < 20; ++i) {
        std::shared_future<void> synced;
        {
            SqliteCheckpointer checkpointer(file_);
            synced = checkpointer.syncLogLater();
        }
        EXPECT_NO_THROW(synced.get()) << "round " << i;
    }
}

TEST_F(SqliteLogTest, TheLogStaysBoundedWhileLargeCommitsFollowEachOther) {
    {
        SqliteConnection writer(file_, false);
        const int pages = SqliteCheckpointer::logPages + SqliteCheckpointer::logPages / 5;
        const int commits = 3 * SqliteCheckpointer::mostLogPages / pages;
        std::uintmax_t longest = 0;
        for (int i = 0; i < commits; ++i) {
            commitPages(writer, pages);
            longest = std::max(longest, sizeOf(log_));
        }
        EXPECT_EQ(count(writer), static_cast<std::int64_t>(commits) * pages);
        // Rows and their index pages: at most the bound and two commits' worth more.
        EXPECT_LE(longest, static_cast<std::uintmax_t>(SqliteCheckpointer::mostLogPages + 4 * pages) * (pageSize + 24))
            << commits << " commits of " << pages << " pages";
    }
    EXPECT_FALSE(std::filesystem::exists(log_)) << "the last connection to close copies the log and removes it";
}

}  // namespace
