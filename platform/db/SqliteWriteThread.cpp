/*
 * Queues writes as packaged tasks under lock_, starts the worker thread with the first run(), and
 * has loop() take them off one at a time and run them with the lock released, so that run() and
 * busy() wait only for the queue and never for a write. last_ holds the future of the most recent
 * write asked for, which busy() hands out.
 */
#include "platform/db/SqliteWriteThread.h"

#include <utility>

SqliteWriteThread::~SqliteWriteThread() {
    {
        std::lock_guard guard(lock_);
        // Set under the lock so that loop(), waiting on the same lock, sees it. loop() still
        // empties the queue before it leaves, so the join below waits for every queued write.
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

std::shared_future<void> SqliteWriteThread::run(std::function<void()> write) {
    std::packaged_task<void()> task(std::move(write));
    std::shared_future<void> done = task.get_future().share();
    {
        std::lock_guard guard(lock_);
        writes_.push_back(std::move(task));
        last_ = done;
        // Started under the lock, so two callers cannot both start a thread.
        if (!thread_.joinable()) thread_ = std::thread(&SqliteWriteThread::loop, this);
    }
    wake_.notify_one();
    return done;
}

std::shared_future<void> SqliteWriteThread::busy() const {
    std::lock_guard guard(lock_);
    // last_ stays the future of the latest write even after it ran, and so it is then already
    // ready.
    if (last_.valid()) return last_;
    std::promise<void> idle;
    idle.set_value();
    return idle.get_future().share();
}

void SqliteWriteThread::loop() {
    std::unique_lock guard(lock_);
    while (true) {
        wake_.wait(guard, [this] { return !writes_.empty() || ending_; });
        // The writes asked for run also when the object goes: their waiters are answered.
        if (writes_.empty()) break;
        std::packaged_task<void()> write = std::move(writes_.front());
        writes_.pop_front();
        guard.unlock();
        // Runs unlocked so that run() can queue more meanwhile; what the write raises goes into
        // its future, and the loop goes on.
        write();
        guard.lock();
    }
}
