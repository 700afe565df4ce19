#pragma once
// Copies the write-ahead log of an SQLite database back into its file on a thread of its own,
// over a connection of its own, so that a commit does not wait for that copy and its sync to
// disk. The engine would copy the log inside the commit that makes it long (in the committing
// thread: a window's step); a connection that watches its log here leaves that to this thread.
//
// The copy is the engine's passive one: it waits for no reader or writer. Like the engine's
// own, it runs after each commit that leaves the log at logPages or more; a log is started anew
// by the first write after everything in it was copied. Should the thread fall behind a stream
// of commits, the committing connection copies the log itself once it holds mostLogPages, and
// from logPages on, as the engine would, when the thread cannot open the database: the log
// does not grow without bound.
//
// The thread also hands a long transaction's log to the disk ahead of its commit (syncLogLater).
// It starts with the first log to copy or sync and is joined when the object goes, before the
// watched connection is closed.
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

class SqliteCheckpointer {
public:
    static constexpr int logPages = 1000;  // the engine's own threshold
    static constexpr int mostLogPages = 16 * logPages;

    // path: the database as the watched connection opened it (a file name or "file:" URI).
    explicit SqliteCheckpointer(std::string path);
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;
    ~SqliteCheckpointer();

    // Takes over the copying of db's log: the engine's automatic copy is off from now on.
    void watch(sqlite3* db);
    // Hands what a long transaction wrote to the log so far to the disk on the thread, so that
    // its commit has only the rest to wait for. Ready, for a wait on any thread, once that is on
    // the disk; also when the thread cannot sync it (it could not open the database, or the
    // object goes): the commit then syncs it itself.
    std::shared_future<void> syncLogLater();
    // The same, answering the promise given.
    void syncLogLater(std::promise<void> synced);

private:
    // The engine's call after each commit of a watched connection (in the committing thread).
    static int committed(void* self, sqlite3* db, const char* schema, int pages);
    void copyLater();
    // The thread is woken with the lock held by `ask`, and started when it is not running yet.
    template <class Ask>
    void wake(Ask ask);
    void run();
    // Makes the syncs asked for ready, and forgets them.
    static void answer(std::vector<std::promise<void>>& syncs);

    const std::string path_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool wanted_ = false, ending_ = false;
    std::vector<std::promise<void>> syncs_;  // asked for since the thread's last sync
    std::atomic<bool> failed_{false};  // the thread could not open the database
    std::thread thread_;
};
