/*
 * Tests vok::SortedArray, which keeps its elements ordered with a comparator answering a signed
 * difference, along with the Set and Map built on it. insert places an element after all elements
 * with an equal key and answers its index. find binary-searches and answers -1 for a missing key.
 * A comparator may hold state, and the array uses the object it was built with. Set returns the
 * stored STRING for an equal insert under a case-sensitive order. Map matches names without regard
 * to case and keeps the spelling first inserted.
 */
#include "vok/SortedArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vok::STRING;

struct Entry {
    int key;
    int tag;  // tells equal keys apart
};

// Answers element - key: negative when the element orders before the key.
struct ByKey {
    // The overload taking two entries serves insert, and the int overload lets find take a bare
    // key.
    int operator()(const Entry& element, const Entry& key) const { return element.key - key.key; }
    int operator()(const Entry& element, int key) const { return element.key - key; }
};

using Entries = vok::SortedArray<Entry, ByKey>;

std::string keysAndTags(const Entries& entries) {
    std::string text;
    // Each entry prints as key/tag followed by a space, so every expected text ends in a space.
    for (const Entry& e : entries) text += std::to_string(e.key) + "/" + std::to_string(e.tag) + " ";
    return text;
}

TEST(SortedArrayTest, InsertKeepsOrderAndPutsNewEqualsLast) {
    Entries entries;
    // Tags record the order of arrival among equal keys, so 5/0 5/1 5/2 in the result shows each
    // new equal landing after the earlier ones.
    const Entry inserts[] = {{5, 0}, {1, 0}, {9, 0}, {5, 1}, {1, 1}, {5, 2}, {0, 0}, {10, 0}};
    for (const Entry& e : inserts) entries.insert(e);
    EXPECT_EQ(keysAndTags(entries), "0/0 1/0 1/1 5/0 5/1 5/2 9/0 10/0 ");
}

TEST(SortedArrayTest, InsertAnswersTheIndex) {
    Entries entries;
    // Inserting 3 into an empty array gives index 0, and 1 goes before it, also at 0. The second 3
    // follows the 1 and the first 3, at index 2, and 2 lands between 1 and the threes, at index 1.
    EXPECT_EQ(entries.insert({3, 0}), 0u);
    EXPECT_EQ(entries.insert({1, 0}), 0u);
    EXPECT_EQ(entries.insert({3, 1}), 2u);
    EXPECT_EQ(entries.insert({2, 0}), 1u);
}

TEST(SortedArrayTest, FindByBinarySearch) {
    Entries entries;
    // Keys 0, 3, ..., 99 make 34 entries, with key k at index k/3: 48 is at 16 and 99 is at 33.
    // The keys 1, -5 and 100 fall between or outside the stored keys.
    for (int key = 0; key < 100; key += 3) entries.insert({key, 0});
    struct Case {
        int key;
        int expected;
    };
    const Case cases[] = {{0, 0}, {3, 1}, {48, 16}, {99, 33}, {1, -1}, {-5, -1}, {100, -1}};
    for (const auto& c : cases) EXPECT_EQ(entries.find(c.key), c.expected) << c.key;
    EXPECT_EQ(Entries().find(0), -1);
}

TEST(SortedArrayTest, ManyInsertsStaySorted) {
    Entries entries;
    // The keys fall between 0 and 1008 in mixed order. Only adjacent pairs are checked, which is
    // enough to prove the whole array is sorted.
    for (int i = 0; i < 1000; ++i) entries.insert({(i * 7919) % 1009, i});
    ASSERT_EQ(entries.getCount(), 1000u);
    for (std::uint32_t i = 1; i < entries.getCount(); ++i) ASSERT_LE(entries[i - 1].key, entries[i].key) << i;
}

TEST(SortedArrayTest, RemoveKeepsOrder) {
    Entries entries;
    for (int key : {4, 2, 8, 6}) entries.insert({key, 0});
    // After sorting, index 1 holds key 4. Removing it leaves 2, 6 and 8, with 8 shifted down to
    // index 2.
    entries.removeElementAt(1);
    EXPECT_EQ(keysAndTags(entries), "2/0 6/0 8/0 ");
    EXPECT_EQ(entries.find(4), -1);
    EXPECT_EQ(entries.find(8), 2);
}

// A comparator that holds state: the order can run either way.
struct Directed {
    bool descending = false;
    int operator()(const Entry& element, const Entry& key) const {
        return descending ? key.key - element.key : element.key - key.key;
    }
};

TEST(SortedArrayTest, ComparatorObjectIsUsed) {
    // Built with descending set, the array must hold 7, 4, 2, which shows it compared with the
    // given object rather than a default-built one.
    vok::SortedArray<Entry, Directed> entries(Directed{true});
    for (int key : {2, 7, 4}) entries.insert({key, 0});
    EXPECT_EQ(entries[0].key, 7);
    EXPECT_EQ(entries[2].key, 2);
    EXPECT_TRUE(entries.getComparator().descending);
}

TEST(SetTest, FindOrInsertSharesEqualStrings) {
    vok::Set<STRING, vok::FixedComparator<STRING>, vok::Allocator<STRING>> names;
    const STRING& first = names.findOrInsert(STRING("TABLE"));
    const auto* buffer = first.getBuffer();
    names.findOrInsert(STRING("FIELD"));
    names.findOrInsert(STRING("INDEX"));
    // The second "TABLE" finds the stored element, as the same buffer pointer shows, and adds
    // nothing.
    EXPECT_EQ(names.findOrInsert(STRING("TABLE")).getBuffer(), buffer);
    EXPECT_EQ(names.getCount(), 3u);
    EXPECT_STREQ(names[0].c_str(), "FIELD");
    EXPECT_STREQ(names[1].c_str(), "INDEX");
    EXPECT_STREQ(names[2].c_str(), "TABLE");
    names.findOrInsert(STRING("table"));  // ordered by case-sensitive compare: another name
    EXPECT_EQ(names.getCount(), 4u);
}

// The element type of the Map: the name serves as its key, and rows shows which entry each
// findOrInsert returned.
struct Named {
    Named() = default;
    explicit Named(const STRING& name) : name(name) {}
    STRING name;
    int rows = 0;
};

TEST(MapTest, NamesMatchWithoutRegardToCase) {
    vok::Map<Named> tables;
    tables.findOrInsert(STRING("project")).rows = 1;
    tables.findOrInsert(STRING("Config")).rows = 2;
    tables.findOrInsert(STRING("CONFIG")).rows = 3;  // the same entry
    tables.findOrInsert(STRING("activity"));
    ASSERT_EQ(tables.getCount(), 3u);
    EXPECT_STREQ(tables[0].name.c_str(), "activity");
    // The entry keeps the spelling "Config" from its first insert, yet rows holds the 3 written
    // through "CONFIG".
    EXPECT_STREQ(tables[1].name.c_str(), "Config");
    EXPECT_EQ(tables[1].rows, 3);
    EXPECT_STREQ(tables[2].name.c_str(), "project");
    EXPECT_EQ(tables.find(STRING("PROJECT")), 2);
    EXPECT_EQ(tables.find(STRING("users")), -1);
}

}  // namespace
