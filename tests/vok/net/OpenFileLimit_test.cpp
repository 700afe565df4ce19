// The open-file limit a server raises at its start, and the connection caps it takes from it.
#include "vok/net/OpenFileLimit.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

using vok::net::capsForOpenFiles;

TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne) {
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit lowered = old;
    lowered.rlim_cur = std::min<rlim_t>(old.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const std::uint64_t got = vok::net::raiseOpenFileLimit();
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, old.rlim_max);
    EXPECT_EQ(got, static_cast<std::uint64_t>(now.rlim_cur));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
}

TEST(OpenFileLimit, CapsLeaveRoomForWhatElseTheProcessOpens) {
    struct Case {
        std::uint64_t openFiles, keptBesides;
        int total, perAddress;
    } cases[] = {
        {1024, 394, 630, 32},
        {1048576, 394, 16384, 32},  // memory bounds them too
        {400, 394, 8, 8},           // a few at least
        {100, 394, 8, 8},
        {UINT64_MAX, 0, 16384, 32},
    };
    for (const Case& c : cases) {
        const auto caps = capsForOpenFiles(c.openFiles, c.keptBesides);
        EXPECT_EQ(caps.total, c.total) << c.openFiles;
        EXPECT_EQ(caps.perAddress, c.perAddress) << c.openFiles;
    }
}
