// A fixed pool of worker threads fed by one dispatcher thread through a blocking queue. The
// owner pushes items (accepted connections); the dispatcher pops them one at a time and hands
// each to the idle worker with the lowest index, waiting for one to become idle when all are
// busy. Built, started, used and shut down by one owner thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include "vok/BlockedQueue.h"
#include "vok/FixedHeapArray.h"
#include "vok/Thread.h"

namespace vok {

// An item closes what it holds when nobody will serve it any more.
template <class Item>
concept PoolItem = std::default_initializable<Item> && std::copyable<Item>
                   && requires(Item item) { item.close(); };

template <class Worker, class Item>
concept PoolWorker = std::derived_from<Worker, Thread> && std::default_initializable<Worker>
                     && requires(Worker worker, const Item& item, Thread& dispatcher) {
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

        PoolDispatcher(FixedHeapArray<Worker>& workers, BlockedQueue<Entry>& queue)
            : Thread(false), workers_(workers), queue_(queue)
        {
        }

    protected:
        void ExecuteThread() override
        {
            while (!isTerminated()) {
                Entry entry = queue_.pop(-1);
                if (entry.endOfWork)
                    continue;
                bool assigned = false;
                while (!isTerminated() && !(assigned = assignToIdleWorker(entry.item)))
                    (void)waitForStopEvent(recheckMs); // a worker that becomes idle signals it
                if (!assigned) // popped while or after the pool shut down
                    entry.item.close();
            }
        }

    private:
        bool assignToIdleWorker(const Item& item)
        {
            for (Worker& worker : workers_) {
                if (!worker.isBusy()) {
                    worker.assign(item, *this);
                    return true;
                }
            }
            return false;
        }

        FixedHeapArray<Worker>& workers_;
        BlockedQueue<Entry>& queue_;
    };

    // No thread runs until start.
    explicit ThreadPool(std::uint32_t workerCount)
        : workers_(workerCount), dispatcher_(workers_, queue_)
    {
    }
    ~ThreadPool() { shutdown(); }
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts every worker, then the dispatcher; does nothing while the dispatcher runs. Items
    // pushed while the pool stood still are closed, not served. When a thread cannot be
    // started, whatever started is shut down again and the error raised.
    void start()
    {
        if (dispatcher_.isRunning())
            return;
        closeQueued();
        try {
            for (Worker& worker : workers_)
                worker.start();
            dispatcher_.start();
        } catch (...) {
            shutdown();
            throw;
        }
    }

    // Stops the dispatcher first, so that nothing is handed to a worker that has ended, and
    // closes the items still queued; then stops every worker (a worker serving an item
    // finishes it first). Returns when every thread of the pool has ended. Calling it again
    // is harmless.
    void shutdown()
    {
        dispatcher_.stop();
        queue_.push(Entry{Item(), true}); // wakes a dispatcher blocked in its pop
        dispatcher_.join();
        closeQueued(); // nobody takes them any more; their clients need not wait for the workers
        for (Worker& worker : workers_) {
            worker.stop();
            worker.join();
        }
        (void)Thread::sweepRegistry();
    }

    // Queues an item for the next idle worker.
    void push(Item item) { queue_.push(Entry{std::move(item), false}); }

    // As push, unless limit items already wait: then the item is closed at once and false
    // returned. The bound holds for a single producer, as the queue only shrinks meanwhile.
    bool pushBounded(Item item, std::uint32_t limit)
    {
        if (queue_.getCount() >= limit) {
            item.close();
            return false;
        }
        push(std::move(item));
        return true;
    }

    std::uint32_t getWorkerCount() const noexcept { return workers_.getCount(); }
    Worker& worker(std::uint32_t i) { return workers_[i]; }

private:
    void closeQueued()
    {
        while (auto entry = queue_.tryPop())
            entry->item.close();
    }

    FixedHeapArray<Worker> workers_;
    BlockedQueue<Entry> queue_;
    PoolDispatcher dispatcher_;
};

} // namespace vok
