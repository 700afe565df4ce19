#include "platform/db/SqliteCheckpointer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <utility>

SqliteCheckpointer::SqliteCheckpointer(std::string path) : path_(std::move(path)) {}

SqliteCheckpointer::~SqliteCheckpointer() {
    {
        std::lock_guard guard(lock_);
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SqliteCheckpointer::watch(sqlite3* db) { sqlite3_wal_hook(db, &SqliteCheckpointer::committed, this); }

int SqliteCheckpointer::committed(void* self, sqlite3* db, const char* schema, int pages) {
    auto& me = *static_cast<SqliteCheckpointer*>(self);
    if (pages < logPages) return SQLITE_OK;
    if (pages >= mostLogPages || me.failed_)
        // As the engine would: a copy that meets another one or a reader copies what it can.
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else
        me.copyLater();
    return SQLITE_OK;  // the commit stands whatever the copy did
}

void SqliteCheckpointer::copyLater() {
    wake([this] { wanted_ = true; });
}

std::shared_future<void> SqliteCheckpointer::syncLogLater() {
    std::promise<void> sync;
    std::shared_future<void> synced = sync.get_future().share();
    syncLogLater(std::move(sync));
    return synced;
}

void SqliteCheckpointer::syncLogLater(std::promise<void> synced) {
    wake([&] {
        if (failed_)
            synced.set_value();  // nobody here to sync it: the commit does
        else
            syncs_.push_back(std::move(synced));
    });
}

template <class Ask>
void SqliteCheckpointer::wake(Ask ask) {
    {
        std::lock_guard guard(lock_);
        ask();
    }
    wake_.notify_one();
    if (!thread_.joinable()) thread_ = std::thread(&SqliteCheckpointer::run, this);
}

void SqliteCheckpointer::run() {
    sqlite3* db = nullptr;
    // The watched connection keeps the file and its log: nothing is created here.
    // A connection finds the log at its first read; until then it has no log to copy.
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        std::lock_guard guard(lock_);
        failed_ = true;
        answer(syncs_);
        return;
    }
    // The log's own name; the engine takes no locks on that file, so a descriptor of it can
    // be opened and closed here.
    const std::string log = sqlite3_filename_wal(sqlite3_db_filename(db, "main"));
    std::unique_lock guard(lock_);
    while (true) {
        wake_.wait(guard, [this] { return wanted_ || !syncs_.empty() || ending_; });
        if (ending_) break;
        const bool copy = std::exchange(wanted_, false);
        std::vector<std::promise<void>> syncs = std::exchange(syncs_, {});
        guard.unlock();
        if (!syncs.empty()) {
            const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::fdatasync(fd);
                ::close(fd);
            }
            answer(syncs);
        }
        if (copy) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        guard.lock();
    }
    // Syncs still asked for as the object goes: their transaction was committed (the commit
    // synced it) or is rolled back as its connection closes. Their waiters go on.
    answer(syncs_);
    guard.unlock();
    sqlite3_close(db);
}

void SqliteCheckpointer::answer(std::vector<std::promise<void>>& syncs) {
    for (std::promise<void>& sync : syncs) sync.set_value();
    syncs.clear();
}
