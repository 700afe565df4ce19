// The activity window's statements on years of one user's history: what they go through does
// not grow with it (tests/planner/IndexRangeTest.h).
#include <gtest/gtest.h>

#include "planner/activities/ActivityData.h"
#include "planner/core/Dataunit.h"
#include "tests/planner/IndexRangeTest.h"

ORV_BOTH_BACKENDS(IndexRangeTest);

TEST_P(IndexRangeTest, TheTaskListWorkDoesNotGrowWithHistory) {
    TtheDataModule module;
    ActivityData activities(module);
    EXPECT_LT(work(activities.TaskQuery.SQL().Text()), static_cast<std::uint64_t>(kPast));
}
