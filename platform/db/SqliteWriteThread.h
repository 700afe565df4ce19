#pragma once
// Runs the long writes of a transaction (writing its changed pages out ahead of the commit,
// the commit itself) on a thread of its own over the owner's engine connection, so that the
// owner's thread, a window's, goes on meanwhile. The engine connection is opened serialized
// for this: a statement the owner runs meanwhile waits for the engine's lock until the write is
// done; a caller that must not wait looks at busy() first. Writes run one at a time, in the
// order asked for. The thread starts with the first write and is joined when the object goes,
// after every write asked for has run.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class SqliteWriteThread {
public:
    SqliteWriteThread() = default;
    SqliteWriteThread(const SqliteWriteThread&) = delete;
    SqliteWriteThread& operator=(const SqliteWriteThread&) = delete;
    ~SqliteWriteThread();

    // Runs write on the thread; ready once it ran, with what it raised.
    std::shared_future<void> run(std::function<void()> write);
    // Ready unless a write runs or waits to run; then ready once the last of them ran.
    std::shared_future<void> busy() const;

private:
    void loop();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> writes_;
    std::shared_future<void> last_;
    bool ending_ = false;
    std::thread thread_;
};
