/*
 * Checks that the test-result registry starts with empty results and an empty name stack, both
 * growing by 32, that its lock is free, and that a pushed result reads back.
 */
#include "vok/css/TestResult.h"

#include <gtest/gtest.h>

// The registry starts empty and its lock is free.
TEST(TestResultRegistry, StartsEmptyWithAFreeLock) {
    EXPECT_TRUE(vok::testResults().isEmpty());
    EXPECT_EQ(vok::testResults().getGrowthStep(), 32u);
    EXPECT_TRUE(vok::testNameStack().isEmpty());
    EXPECT_EQ(vok::testNameStack().getGrowthStep(), 32u);
    ASSERT_TRUE(vok::testResultLock().lock(0));
    vok::testResultLock().unlock();
    vok::testResults().push({true, "recorded"});
    EXPECT_STREQ(vok::testResults()[0].message.c_str(), "recorded");
}
