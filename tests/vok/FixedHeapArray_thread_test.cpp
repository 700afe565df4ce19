/*
 * Checks that FixedHeapArray constructs exactly as many elements as asked, iterates over all of
 * them, and destroys each once at scope end. Indexing at or past the count raises IndexError, on
 * an empty array too.
 */
#include "vok/FixedHeapArray.h"

#include <gtest/gtest.h>

#include "vok/exceptions.h"

namespace {

// The copy operations are deleted, so the array must construct each element in place, and the
// static counters record every construction and destruction.
struct Counted {
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    int value = 5;
    static inline int made = 0, destroyed = 0;
};

TEST(FixedHeapArray, MakesAndDestroysEveryElementOnceAndChecksIndexes) {
    Counted::made = Counted::destroyed = 0;
    {
        vok::FixedHeapArray<Counted> array(4);
        EXPECT_EQ(array.getCount(), 4u);
        EXPECT_EQ(Counted::made, 4);
        int sum = 0;
        for (Counted& element : array) sum += element.value;
        EXPECT_EQ(sum, 20);
        array[3].value = 9;
        EXPECT_EQ(array[3].value, 9);
        EXPECT_THROW((void)array[4], vok::IndexError);
    }
    EXPECT_EQ(Counted::destroyed, 4);

    vok::FixedHeapArray<int> none(0);
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_THROW((void)none[0], vok::IndexError);
}

}  // namespace
