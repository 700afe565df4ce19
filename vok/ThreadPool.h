// A fixed pool of worker threads fed by one dispatcher thread through a blocking queue. The
// owner pushes items (accepted connections); the dispatcher pops them one at a time and hands
// each to the idle worker with the lowest index, waiting for one to become idle when all are
// busy. While nothing waits for a worker, a push hands its item to the idle worker at once:
// the same worker the dispatcher would choose, in the same order, without waking the
// dispatcher first. Built, started, used and shut down by one owner thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <mutex>
#include <utility>

#include "vok/BlockedQueue.h"
#include "vok/FixedHeapArray.h"
#include "vok/Thread.h"

namespace vok {

// An item closes what it holds when nobody will serve it any more.
template <class Item>
concept PoolItem = std::default_initializable<Item> && std::copyable<Item> && requires(Item item) {
    item.close();
};

template <class Worker, class Item>
concept PoolWorker = std::derived_from<Worker, Thread> && std::default_initializable<Worker> &&
    requires(Worker worker, const Item& item, Thread& dispatcher) {
    { worker.isBusy() } -> std::convertible_to<bool>;
    worker.assign(item, dispatcher);
};

template <PoolItem Item, PoolWorker<Item> Worker>
class ThreadPool {
    // The end of work is told by its own flag: no item value is reserved for it.
    struct Entry {
        Item item;
        bool endOfWork = false;
    };

public:
    class PoolDispatcher : public Thread {
    public:
        // While every worker is busy, the dispatcher looks again this often even when no
        // worker's signal arrives.
        static constexpr std::int32_t recheckMs = 100;

        PoolDispatcher(ThreadPool& pool, BlockedQueue<Entry>& queue) : Thread(false), pool_(pool), queue_(queue) {}

    protected:
        void ExecuteThread() override {
            while (!isTerminated()) {
                Entry entry = queue_.pop(-1);
                if (entry.endOfWork) continue;
                bool assigned = false;
                while (!isTerminated() && !(assigned = pool_.assignQueued(entry.item)))
                    (void)waitForStopEvent(recheckMs);  // a worker that becomes idle signals it
                if (!assigned)                          // popped while or after the pool shut down
                    entry.item.close();
            }
        }

    private:
        ThreadPool& pool_;
        BlockedQueue<Entry>& queue_;
    };

    // No thread runs until start.
    explicit ThreadPool(std::uint32_t workerCount) : workers_(workerCount), dispatcher_(*this, queue_) {}
    ~ThreadPool() { shutdown(); }
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts every worker, then the dispatcher; does nothing while the dispatcher runs. Items
    // pushed while the pool stood still are closed, not served. When a thread cannot be
    // started, whatever started is shut down again and the error raised.
    void start() {
        if (dispatcher_.isRunning()) return;
        closeQueued();
        try {
            for (Worker& worker : workers_) worker.start();
            dispatcher_.start();
            std::lock_guard guard(handOverLock_);
            waiting_ = 0;  // the items counted were closed above, or by the dispatcher as it ended
            open_ = true;
        } catch (...) {
            shutdown();
            throw;
        }
    }

    // Stops the dispatcher first, so that nothing is handed to a worker that has ended, and
    // closes the items still queued; then stops every worker (a worker serving an item
    // finishes it first). Returns when every thread of the pool has ended. Calling it again
    // is harmless.
    void shutdown() {
        {
            std::lock_guard guard(handOverLock_);
            open_ = false;
        }
        dispatcher_.stop();
        queue_.push(Entry{Item(), true});  // wakes a dispatcher blocked in its pop
        dispatcher_.join();
        closeQueued();  // nobody takes them any more; their clients need not wait for the workers
        for (Worker& worker : workers_) {
            worker.stop();
            worker.join();
        }
        (void)Thread::sweepRegistry();
    }

    // Hands the item to the idle worker with the lowest index when nothing is queued before it,
    // else queues it for the dispatcher.
    void push(Item item) {
        std::lock_guard guard(handOverLock_);
        if (open_ && waiting_ == 0 && assignToIdleWorker(item)) return;
        ++waiting_;
        queue_.push(Entry{std::move(item), false});
    }

    // As push, unless limit items already wait: then false, and the item stays the caller's.
    // The bound holds for a single producer, as the queue only shrinks meanwhile.
    bool pushBounded(Item&& item, std::uint32_t limit) {
        if (queue_.getCount() >= limit) return false;
        push(std::move(item));
        return true;
    }

    // Whether pushed items wait for a worker (in the queue, or held by the dispatcher).
    bool hasWaiting() {
        std::lock_guard guard(handOverLock_);
        return waiting_ != 0;
    }

    std::uint32_t getWorkerCount() const noexcept { return workers_.getCount(); }
    // Items in the queue now, not yet taken by the dispatcher.
    std::uint32_t getQueuedCount() { return queue_.getCount(); }
    Worker& worker(std::uint32_t i) { return workers_[i]; }

private:
    // The dispatcher's hand-over of the item it popped: false while every worker is busy.
    bool assignQueued(const Item& item) {
        std::lock_guard guard(handOverLock_);
        if (!assignToIdleWorker(item)) return false;
        --waiting_;
        return true;
    }

    // Called with the hand-over lock held, which makes the pusher and the dispatcher take
    // turns: a worker is given one item at a time.
    bool assignToIdleWorker(const Item& item) {
        for (Worker& worker : workers_) {
            if (!worker.isBusy()) {
                worker.assign(item, dispatcher_);
                return true;
            }
        }
        return false;
    }

    void closeQueued() {
        while (auto entry = queue_.tryPop()) entry->item.close();
    }

    FixedHeapArray<Worker> workers_;
    BlockedQueue<Entry> queue_;
    PoolDispatcher dispatcher_;
    // Guards the hand-over of items to workers and the two fields below. Taken before the
    // queue's locks, never while waiting.
    std::mutex handOverLock_;
    // Items pushed and not yet given to a worker (queued, or popped by the dispatcher and
    // waiting for a worker); a push bypasses the queue only while this is 0, so that the
    // order of arrival holds.
    std::uint32_t waiting_ = 0;
    bool open_ = false;  // started and not shut down: workers may be given items
};

}  // namespace vok
