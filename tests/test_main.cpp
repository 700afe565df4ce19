// The main of the tests without windows: every test program runs in private folders.
#include <gtest/gtest.h>

#include "tests/PrivateFolders.h"

int main(int argc, char** argv) {
    // Static, so that a test program ended by exit() removes them too.
    static const PrivateFolders folders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
