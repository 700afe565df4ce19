// The planner's first start on a fresh account: its data folder and the embedded database's
// files are the user's alone, from the moment they are made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "planner/core/PlannerDatabase.h"
#include "platform/db/TSession.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(DataFolder, TheFirstStartMakesAPrivateFolderAndPrivateDatabaseFiles) {
    TemporaryDirectory home;
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before ? before : "";
    const std::string data = home.path("share");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("VOK_ALIASES");
    const mode_t previous = ::umask(022);  // what most accounts have
    Session().Close();
    {
        PlannerDatabase planner;
        planner.open("ORVELLA", std::nullopt);
        EXPECT_EQ(modeOf(data), 0700u);
        EXPECT_EQ(modeOf(data + "/vok"), 0700u);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(data + "/vok")) {
            ++files;
            EXPECT_EQ(modeOf(entry.path().string()), 0600u) << entry.path();
        }
        EXPECT_GE(files, 1) << "the database is there";
        EXPECT_TRUE(std::filesystem::exists(data + "/vok/orvella.db"));
        planner.close();
    }
    ::umask(previous);
    ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
}

}  // namespace
