/*
 * Checks the growable arrays: the capacity rule in grownCapacity, growth by writing past the
 * count, exact and rounded capacity changes, removal, checked access, copying and moving. It also
 * covers element lifetimes, allocation failure and appends that read from the array's own storage.
 * Typed tests run each rule on PODarray<int>, Array<int> and Array<Tracked>. The helpers turn any
 * of these into a comma list, so one expected string serves all three. The last tests cover Stack
 * and ArrayOfStrings.
 */
#include "vok/Array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vok/ArrayOfStrings.h"
#include "vok/Stack.h"

namespace {

using vok::STRING;

// Going by the table, small requests get the next power of two above them: 4 gives 8, 32 gives 64,
// and nothing goes below 4. A step rounds up to its multiple: 10 gives 100 and 100 gives 200.
// Large requests get an eighth more whatever the step: 1000 gives 1125 and 5000 gives 5625. Near
// the top the result stops at 0xFFFFFFFF instead of wrapping.
TEST(GrowthRuleTest, CapacityForRequest) {
    struct Case {
        std::uint32_t n;
        std::uint32_t step;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 32, 4},      {1, 32, 4},     {4, 32, 8},      {5, 32, 8},        {16, 32, 32},
        {31, 32, 32},    {32, 32, 64},   {1, 0, 4},       {100, 32, 128},    {1000, 32, 1125},
        {1000, 0, 1125}, {10, 100, 100}, {100, 100, 200}, {5000, 100, 5625}, {0xFFFFFFF0u, 32, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(vok::grownCapacity(c.n, c.step), c.expected) << c.n << " step " << c.step;
}

// Counts live objects, so that every construction is matched by a destruction.
struct Tracked {
    static inline int alive = 0;
    Tracked() noexcept : value(0) { ++alive; }
    explicit Tracked(int v) noexcept : value(v) { ++alive; }
    // Declaring this copy constructor leaves no implicit move constructor, so moves also come
    // through here and are counted.
    Tracked(const Tracked& other) noexcept : value(other.value) { ++alive; }
    // Assignment copies the value only; the count changes just on construction and destruction.
    Tracked& operator=(const Tracked&) noexcept = default;
    ~Tracked() { --alive; }
    bool operator==(const Tracked& other) const { return value == other.value; }
    int value;
};

// The same rules hold for both allocators; each runs the typed tests below.
template <class ArrayType>
class ArrayTest : public ::testing::Test {};

using ArrayTypes = ::testing::Types<vok::PODarray<int>, vok::Array<int>, vok::Array<Tracked>>;
TYPED_TEST_SUITE(ArrayTest, ArrayTypes);

template <class T>
int valueOf(const T& element) {
    if constexpr (std::is_same_v<T, Tracked>)
        return element.value;
    else
        return element;
}

template <class ArrayType>
std::string contents(const ArrayType& array) {
    std::string text;
    // Every element is followed by a comma, so an empty array gives an empty string.
    for (const auto& element : array) text += std::to_string(valueOf(element)) + ",";
    return text;
}

template <class ArrayType>
void pushValues(ArrayType& array, std::initializer_list<int> values) {
    // The int is turned into the element type, which for Tracked uses its explicit constructor.
    for (int v : values) array.push(typename ArrayType::value_type(v));
}

TYPED_TEST(ArrayTest, WritingBeyondTheCountGrowsWithDefaultValues) {
    TypeParam array;
    array.getOrCreateElement(5) = typename TypeParam::value_type(7);
    EXPECT_EQ(array.getCount(), 6u);
    EXPECT_EQ(array.getCapacity(), 8u);  // a small array starts small
    EXPECT_EQ(contents(array), "0,0,0,0,0,7,");

    // An index below the count neither grows nor changes the count.
    array.getOrCreateElement(2) = typename TypeParam::value_type(3);
    EXPECT_EQ(array.getCount(), 6u);
    EXPECT_EQ(contents(array), "0,0,3,0,0,7,");

    // Index 100 needs a count of 101, for which the rule gives 128; the earlier values are kept.
    array.getOrCreateElement(100);
    EXPECT_EQ(array.getCount(), 101u);
    EXPECT_EQ(array.getCapacity(), 128u);
    EXPECT_EQ(contents(array).substr(0, 12), "0,0,3,0,0,7,");
}

TYPED_TEST(ArrayTest, CapacityChanges) {
    TypeParam array;
    array.setCapacity(32);
    EXPECT_EQ(array.getCapacity(), 64u);  // the rule always leaves room above the request
    pushValues(array, {1, 2, 3, 4, 5});
    // With true the capacity is set exactly, without the rule's rounding.
    array.setCapacity(64, true);
    EXPECT_EQ(array.getCapacity(), 64u);
    EXPECT_EQ(contents(array), "1,2,3,4,5,");

    array.setCapacity(3, true);  // shrinking cuts the count
    EXPECT_EQ(array.getCapacity(), 3u);
    EXPECT_EQ(contents(array), "1,2,3,");

    array.push(typename TypeParam::value_type(9));  // full: grows by the rule
    EXPECT_EQ(array.getCapacity(), 8u);
    EXPECT_EQ(contents(array), "1,2,3,9,");

    // An exact capacity of 0 releases everything, the count included.
    array.setCapacity(0, true);
    EXPECT_EQ(array.getCount(), 0u);
    EXPECT_EQ(array.getCapacity(), 0u);
}

TYPED_TEST(ArrayTest, GrowthStepSetsTheChunk) {
    TypeParam array(100);
    EXPECT_EQ(array.getGrowthStep(), 100u);
    // One element is asked for, and the step of 100 decides the capacity.
    array.getOrCreateElement(0);
    EXPECT_EQ(array.getCapacity(), 100u);
}

TYPED_TEST(ArrayTest, RemoveElementAt) {
    struct Case {
        std::uint32_t index;
        const char* expected;
    };
    // Indexes 4 and 99 are at or past the count of 4 and leave the array as it was.
    const Case cases[] = {{0, "2,3,4,"}, {1, "1,3,4,"}, {3, "1,2,3,"}, {4, "1,2,3,4,"}, {99, "1,2,3,4,"}};
    for (const auto& c : cases) {
        TypeParam array;
        pushValues(array, {1, 2, 3, 4});
        array.removeElementAt(c.index);
        EXPECT_EQ(contents(array), c.expected) << "index " << c.index;
        // The vacated slot holds a default value: growing over it shows no stale element.
        array.getOrCreateElement(4);
        EXPECT_EQ(valueOf(array[array.getCount() - 1]), 0) << "index " << c.index;
    }
}

TYPED_TEST(ArrayTest, CheckedAccessAndFindLast) {
    TypeParam array;
    // Checked indexing throws rather than growing, unlike getOrCreateElement.
    EXPECT_THROW(array[0], vok::IndexError);
    pushValues(array, {4, 7, 4, 9});
    EXPECT_EQ(valueOf(array[3]), 9);
    EXPECT_THROW(array[4], vok::IndexError);
    EXPECT_THROW(array.elementAt(4), vok::IndexError);

    using T = typename TypeParam::value_type;
    // The last of the two 4s is found; an absent value or an empty array gives -1.
    EXPECT_EQ(array.findLastElement(T(4)), 2);
    EXPECT_EQ(array.findLastElement(T(7)), 1);
    EXPECT_EQ(array.findLastElement(T(5)), -1);
    EXPECT_EQ(TypeParam().findLastElement(T(0)), -1);
}

TYPED_TEST(ArrayTest, IndexBeyondReachRaisesIndexError) {
    TypeParam array;
    // This index needs a count of UINT32_MAX + 1, which a 32-bit count cannot hold; the failure
    // leaves the array empty.
    EXPECT_THROW(array.getOrCreateElement(UINT32_MAX), vok::IndexError);
    EXPECT_EQ(array.getCount(), 0u);
}

TYPED_TEST(ArrayTest, CopiesAreIndependent) {
    TypeParam original;
    pushValues(original, {1, 2});
    TypeParam copy(original);
    copy.push(typename TypeParam::value_type(3));
    original[0] = typename TypeParam::value_type(8);
    EXPECT_EQ(contents(original), "8,2,");
    EXPECT_EQ(contents(copy), "1,2,3,");

    TypeParam assigned;
    assigned = copy;
    EXPECT_EQ(contents(assigned), "1,2,3,");
    TypeParam moved(std::move(assigned));
    EXPECT_EQ(contents(moved), "1,2,3,");
    // The moved-from array is left with no elements.
    EXPECT_EQ(assigned.getCount(), 0u);
}

TEST(ArrayLifetimeTest, EveryElementIsDestroyed) {
    ASSERT_EQ(Tracked::alive, 0);
    {
        vok::Array<Tracked> array;
        // Each temporary Tracked(i) is destroyed after its push, so alive counts only what the
        // array holds.
        for (int i = 0; i < 100; ++i) array.push(Tracked(i));
        array.removeElementAt(10);
        array.setCapacity(40, true);
        EXPECT_EQ(Tracked::alive, 40);  // capacity, not count: slots are constructed
        array.clear();
        // clear destroys the constructed slots as well as the elements.
        EXPECT_EQ(Tracked::alive, 0);
        array.push(Tracked(1));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ArrayLifetimeTest, StringsSurviveGrowthAndRemoval) {
    vok::Array<STRING> array;
    for (int i = 0; i < 200; ++i) array.push(STRING(std::to_string(i).c_str()));
    array.removeElementAt(0);
    EXPECT_STREQ(array[0].c_str(), "1");
    EXPECT_STREQ(array[198].c_str(), "199");
    // Index 199 was the last slot before the removal shifted everything down; it must come back
    // empty, not as a second "199".
    EXPECT_TRUE(array.getOrCreateElement(199).isEmpty());
}

TEST(ArrayAliasingTest, PushOfOwnElementWhileGrowing) {
    vok::Array<STRING> array;
    array.setCapacity(1, true);
    array.push(STRING("first"));
    array.push(array[0]);  // the storage moves while the value is read
    EXPECT_STREQ(array[1].c_str(), "first");
}

// Runs out of memory for any request above 64 elements.
template <class T>
struct ScarceAllocator {
    static T* allocate(std::uint32_t n) { return n > 64 ? nullptr : vok::Allocator<T>::allocate(n); }
    static void release(T* elements, std::uint32_t n) { vok::Allocator<T>::release(elements, n); }
};

TEST(ArrayAllocationTest, FailedGrowthKeepsTheElements) {
    vok::Array<STRING, ScarceAllocator<STRING>> array;
    for (const char* text : {"a", "b", "c"}) array.push(text);
    // Three pushes give capacity 4. setCapacity(100) and a count of 65 both ask the rule for more
    // than 64, so the allocator fails, and AllocError leaves the old storage in place.
    EXPECT_THROW(array.setCapacity(100), vok::AllocError);
    EXPECT_THROW(array.getOrCreateElement(64), vok::AllocError);
    EXPECT_EQ(array.getCapacity(), 4u);
    ASSERT_EQ(array.getCount(), 3u);
    EXPECT_STREQ(array[2].c_str(), "c");
    array.getOrCreateElement(40);  // the rule asks for 64: still possible
    EXPECT_EQ(array.getCount(), 41u);
}

TEST(PODarrayTest, AppendData) {
    vok::ArrayOfData data;
    data.appendData("abc", 3);
    data.appendData("xyz", 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");

    // Appending the array's own bytes while it grows.
    for (int i = 0; i < 5; ++i) data.appendData(data.begin(), data.getCount());
    EXPECT_EQ(data.getCount(), 96u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 9), "abcabcabc");
    EXPECT_EQ(std::string(data.end() - 3, data.end()), "abc");
}

TEST(PODarrayTest, FreshStorageIsZero) {
    vok::PODarray<int*> pointers;
    pointers.getOrCreateElement(3);
    for (int* p : pointers) EXPECT_EQ(p, nullptr);
    // Storage added by a later growth is zeroed as well, not only the first block.
    pointers.setCapacity(1000, true);
    EXPECT_EQ(pointers.getCount(), 4u);
    EXPECT_EQ(pointers.getOrCreateElement(999), nullptr);
}

TEST(StackTest, PushAndPopInReverseOrder) {
    vok::Stack<char> stack;
    for (char c : std::string("123")) stack.push(c);
    std::string popped;
    while (!stack.isEmpty()) popped += stack.pop();
    EXPECT_EQ(popped, "321");
    try {
        stack.pop();
        FAIL() << "pop of an empty stack returned";
    } catch (const vok::StackEmptyError& e) {
        EXPECT_STREQ(e.what(), "Stack Empty Error");
    }
}

TEST(ArrayOfStringsTest, FindLastComparesTexts) {
    vok::ArrayOfStrings strings;
    for (const char* text : {"a", "b", "", "a", "B"}) strings.push(text);
    struct Case {
        const char* value;
        int expected;
    };
    // Texts are compared exactly: "b" and "B" are different entries, and the empty string is found
    // at its own index.
    const Case cases[] = {{"a", 3}, {"b", 1}, {"B", 4}, {"", 2}, {"c", -1}};
    for (const auto& c : cases) EXPECT_EQ(strings.findLast(c.value), c.expected) << c.value;
    EXPECT_EQ(vok::ArrayOfStrings().findLast("a"), -1);
}

}  // namespace
