/*
 * Tests ListContainer, a doubly linked list of ListEntry objects that it owns, along with List,
 * whose items carry a value, and Queue. Entries go in as unique_ptr and come back as raw pointers;
 * remove returns ownership to the caller, and clear deletes the entries from first to last.
 * Recorded writes its name to a shared log when destroyed, so the tests can see when and in what
 * order entries die. forward and backward walk the links in both directions, which checks that
 * every next link has a matching previous link.
 */
#include "vok/List.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vok/Queue.h"

namespace {

using vok::ListContainer;
using vok::ListEntry;

// Records its own deletion.
struct Recorded : ListEntry {
    // The log is held by reference, so the vector must outlive every entry.
    Recorded(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    ~Recorded() override { log.push_back(name); }
    std::string name;
    std::vector<std::string>& log;
};

class ListContainerTest : public ::testing::Test {
protected:
    // append takes ownership and returns a raw pointer to the entry, which the tests keep for
    // linkAfter and remove.
    ListEntry* add(const char* name) { return list.append(std::make_unique<Recorded>(name, deleted)); }

    std::string forward() const {
        std::string text;
        // The cast holds because add puts only Recorded entries into this list.
        for (ListEntry* e = list.getFirst(); e != nullptr; e = e->getNext()) text += static_cast<Recorded*>(e)->name;
        return text;
    }
    std::string backward() const {
        std::string text;
        for (ListEntry* e = list.getLast(); e != nullptr; e = e->getPrevious()) text += static_cast<Recorded*>(e)->name;
        return text;
    }

    std::vector<std::string> deleted;  // outlives the list
    // Must stay declared after deleted: members are destroyed in reverse order, so the list's
    // entries can still log into deleted while they are deleted.
    ListContainer list;
};

TEST_F(ListContainerTest, AppendLinksBothWays) {
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    add("a");
    EXPECT_EQ(list.getFirst(), list.getLast());
    add("b");
    add("c");
    EXPECT_EQ(list.getCount(), 3u);
    EXPECT_EQ(forward(), "abc");
    EXPECT_EQ(backward(), "cba");
    EXPECT_EQ(list.getFirst()->getPrevious(), nullptr);
    EXPECT_EQ(list.getLast()->getNext(), nullptr);
}

TEST_F(ListContainerTest, LinkAfterInTheMiddleAndAtTheEnd) {
    ListEntry* a = add("a");
    ListEntry* c = add("c");
    // Linking after the last entry extends the tail, so getLast must follow it, as backward shows.
    list.linkAfter(std::make_unique<Recorded>("b", deleted), a);
    list.linkAfter(std::make_unique<Recorded>("d", deleted), c);
    EXPECT_EQ(list.getCount(), 4u);
    EXPECT_EQ(forward(), "abcd");
    EXPECT_EQ(backward(), "dcba");
}

TEST_F(ListContainerTest, RemoveHandsTheEntryBack) {
    struct Case {
        const char* removed;
        const char* left;
    };
    // Removing the first, middle and last entry in turn covers each way the neighbours' links are
    // patched.
    const Case cases[] = {{"a", "bc"}, {"b", "ac"}, {"c", "ab"}};
    for (const auto& c : cases) {
        list.clear();
        ListEntry* entries[] = {add("a"), add("b"), add("c")};
        // Turns the letter into an index, so "b" picks entries[1].
        ListEntry* target = entries[c.removed[0] - 'a'];
        std::unique_ptr<ListEntry> removed = list.remove(target);
        EXPECT_EQ(removed.get(), target);
        // The removed entry's own links are cleared, so it no longer reaches back into the list.
        EXPECT_EQ(removed->getNext(), nullptr);
        EXPECT_EQ(removed->getPrevious(), nullptr);
        const std::string left = forward();
        EXPECT_EQ(left, c.left) << c.removed;
        EXPECT_EQ(backward(), std::string(left.rbegin(), left.rend())) << c.removed;
        EXPECT_EQ(list.getCount(), 2u);
    }
}

TEST_F(ListContainerTest, RemovingTheOnlyEntryEmptiesTheList) {
    ListEntry* only = add("a");
    auto removed = list.remove(only);
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    // remove hands back ownership without deleting. The log stays empty until the returned pointer
    // is reset.
    EXPECT_TRUE(deleted.empty());
    removed.reset();
    EXPECT_EQ(deleted, std::vector<std::string>{"a"});
}

TEST_F(ListContainerTest, ClearDeletesFirstToLast) {
    add("a");
    add("b");
    add("c");
    list.clear();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.getCount(), 0u);
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    // isClearing is false again once clear returns, so the list accepts new entries, as the next
    // add shows.
    EXPECT_FALSE(list.isClearing());
    add("d");
    EXPECT_EQ(forward(), "d");
}

TEST(ListEntryTest, DeletingAnEntryLinksItsNeighbours) {
    std::vector<std::string> deleted;
    ListContainer list;
    list.append(std::make_unique<Recorded>("a", deleted));
    ListEntry* b = list.append(std::make_unique<Recorded>("b", deleted));
    list.append(std::make_unique<Recorded>("c", deleted));
    // The unique_ptr returned by remove is a temporary destroyed at the end of the statement, so b
    // is deleted right here.
    list.remove(b);  // the returned owner deletes it at once
    EXPECT_EQ(deleted, std::vector<std::string>{"b"});
    ListEntry* a = list.getFirst();
    EXPECT_EQ(static_cast<Recorded*>(a->getNext())->name, "c");
    EXPECT_EQ(a->getNext()->getPrevious(), a);
    EXPECT_TRUE(a->isAlive());
}

// An entry that, like a self-unregistering object, removes itself and appends a successor
// from its destructor; during a clear both must leave the list alone.
struct Meddler : ListEntry {
    Meddler(ListContainer& list, bool& removeAnswered) : list(list), removeAnswered(removeAnswered) {}
    // The EXPECT inside the destructor checks that neither the remove nor the append changed the
    // count while the list was clearing.
    ~Meddler() override {
        const unsigned countBefore = list.getCount();
        removeAnswered = list.remove(this) != nullptr;
        list.append(std::make_unique<ListEntry>());
        EXPECT_EQ(list.getCount(), countBefore);
    }
    ListContainer& list;
    bool& removeAnswered;
};

TEST(ListClearTest, RemoveAndAppendDuringClearChangeNothing) {
    bool removeAnswered = true;
    auto list = std::make_unique<ListContainer>();
    list->append(std::make_unique<Meddler>(*list, removeAnswered));
    list->append(std::make_unique<ListEntry>());
    list->clear();
    // removeAnswered starts out true, so false proves that remove ran during the clear and
    // returned null.
    EXPECT_FALSE(removeAnswered);
    EXPECT_EQ(list->getCount(), 0u);
    EXPECT_EQ(list->getFirst(), nullptr);
}

TEST(ListTest, ItemsHoldValues) {
    vok::List<vok::STRING> list;
    list.appendValue("one");
    list.appendValue("two");
    std::string text;
    for (auto* item = list.getFirst(); item != nullptr; item = item->getNext())
        text += std::string(item->value.c_str()) + ";";
    EXPECT_EQ(text, "one;two;");
    EXPECT_STREQ(list.getLast()->getPrevious()->value.c_str(), "one");
}

TEST(QueueTest, PopsInPushOrder) {
    vok::Queue<vok::STRING> queue;
    // push accepts a C string, which is converted to STRING.
    for (const char* text : {"a", "b", "c"}) queue.push(text);
    EXPECT_STREQ(queue.pop().c_str(), "a");
    queue.push("d");
    std::string rest;
    while (!queue.isEmpty()) rest += queue.pop().c_str();
    EXPECT_EQ(rest, "bcd");
}

TEST(QueueTest, PopOfTheOnlyElementLeavesItEmpty) {
    vok::Queue<int> queue;
    queue.push(42);
    EXPECT_EQ(queue.pop(), 42);
    EXPECT_EQ(queue.getCount(), 0u);
    EXPECT_EQ(queue.getFirst(), nullptr);
    EXPECT_EQ(queue.getLast(), nullptr);
    // A try block is used instead of EXPECT_THROW so that the exception's message can be checked
    // as well.
    try {
        queue.pop();
        FAIL() << "pop of an empty queue returned";
    } catch (const vok::QueueEmptyError& e) {
        EXPECT_STREQ(e.what(), "Queue Empty Error");
    }
}

TEST(QueueTest, DestructionReleasesQueuedValues) {
    // Left-over strings must be released (the leak checker watches this).
    vok::Queue<vok::STRING> queue;
    // The one pop leaves 99 strings for the queue's destructor to release.
    for (int i = 0; i < 100; ++i) queue.push(vok::STRING(std::to_string(i).c_str()));
    queue.pop();
    EXPECT_EQ(queue.getCount(), 99u);
}

}  // namespace
