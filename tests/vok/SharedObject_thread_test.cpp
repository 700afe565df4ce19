/*
 * Tests the counting of owners inside vok::SharedObject through vok::SharedObjectPointer. The
 * first test checks that copies count up and drops count down, and that only an object built with
 * deleteAutomatically true is deleted when its count reaches zero. It also checks that
 * self-assignment, re-storing the held object and a move keep the count at one. The second test
 * copies one pointer on eight threads at once and checks that the count returns to exactly one,
 * with a single deletion at the end.
 */
#include "vok/SharedObject.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vok/SharedObjectPointer.h"

namespace {

// Counts its own destruction in a counter owned by the test, so a test can see whether a pointer
// deleted it and how often.
class Tracked : public vok::SharedObject {
public:
    Tracked(bool deleteAutomatically, std::atomic<int>& deletions)
        : vok::SharedObject(deleteAutomatically), deletions_(deletions) {}
    ~Tracked() override { ++deletions_; }

private:
    std::atomic<int>& deletions_;
};

TEST(SharedObjectPointer, CountsOwnersAndDeletesOnlySelfDeletingObjects) {
    std::atomic<int> deletions{0};
    {
        Tracked embedded(false, deletions);  // its owner frees it, never a pointer
        {
            vok::SharedObjectPointer<Tracked> first(&embedded);
            vok::SharedObjectPointer<Tracked> second = first;
            EXPECT_EQ(embedded.referenceCount(), 2);
        }
        // Dropping both pointers brings the count to zero without deleting anything. The one
        // deletion comes only when embedded leaves its scope.
        EXPECT_EQ(embedded.referenceCount(), 0);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);

    deletions = 0;
    auto* object = new Tracked(true, deletions);
    EXPECT_EQ(object->referenceCount(), 0) << "the creator holds no count";
    vok::SharedObjectPointer<Tracked> owner(object);
    owner = owner;  // storing what it holds counts up first: no deletion
    // Storing the raw pointer the owner already holds also leaves the count at one.
    owner = object;
    EXPECT_EQ(object->referenceCount(), 1);
    // The move hands over the count unchanged and leaves owner empty.
    vok::SharedObjectPointer<Tracked> moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_EQ(object->referenceCount(), 1);
    EXPECT_EQ(deletions, 0);
    // reset drops the last count, so the self-deleting object is deleted here.
    moved.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(SharedObjectPointer, CopiesOnManyThreadsCountExactly) {
    // Owners on several threads copy and drop pointers to one object at once; a lost update
    // deletes it too early (AddressSanitizer) or never (the count below).
    std::atomic<int> deletions{0};
    vok::SharedObjectPointer<Tracked> owner(new Tracked(true, deletions));
    constexpr int threads = 8, rounds = 5000;
    std::vector<std::thread> copiers;
    for (int t = 0; t < threads; ++t) {
        copiers.emplace_back([&owner] {
            const vok::SharedObjectPointer<Tracked> mine = owner;
            for (int r = 0; r < rounds; ++r) {
                vok::SharedObjectPointer<Tracked> copy = mine;
                vok::SharedObjectPointer<Tracked> another;
                another = copy;
            }
        });
    }
    for (auto& copier : copiers) copier.join();
    // Every thread's copies are destroyed by the time of the join, so only owner's count remains.
    EXPECT_EQ(owner->referenceCount(), 1);
    EXPECT_EQ(deletions, 0);
    owner.reset();
    EXPECT_EQ(deletions, 1);
}

}  // namespace
