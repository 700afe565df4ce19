/*
 * Tests of the system helpers: the temp folder chosen from TEMP, then TMPDIR, then a fixed
 * fallback; the user name read apart from USER; and the making and checking of folders open only
 * to their owner. EnvVar sets or clears one variable for its scope and puts back the earlier
 * value, or its absence, in its destructor, so each case starts from a known environment and
 * leaves it as it found it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/app/SystemInfo.h"

namespace {

// Sets or clears an environment variable for the scope, then restores it.
class EnvVar {
public:
    // The old value is read before anything changes; when the variable was unset, old_ stays empty
    // and the destructor unsets it again rather than setting it to an empty string.
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // A nullopt clears the variable, which is not the same as setting it empty; the third case
        // depends on TEMP being set to an empty string.
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SystemInfo, TempDirPrefersTempThenTmpdirThenTmp) {
    struct Case {
        std::optional<std::string> temp, tmpdir;
        std::string expected;
    } cases[] = {
        {"/a", "/b", "/a"},
        {std::nullopt, "/b", "/b"},
        {"", "/b", "/b"},  // an empty TEMP names no folder
        {std::nullopt, std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        // Both variables are set or cleared for each case and restored at the end of each pass,
        // before the next case's EnvVars are built.
        EnvVar temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(TempDir().toStdString(), c.expected);
    }
}

TEST(SystemInfo, UserNameIsTheAccountsEvenWhenUserIsWrong) {
    EnvVar user("USER", "somebody-else");
    std::string name = GetWindowsUserName().toStdString();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "somebody-else");
}

TEST(SystemInfo, PrivateDirectoryIsClosedToOthers) {
    std::string dir = TempDir().toStdString() + "/private-test";
    // Leftovers from an earlier run are removed, so the first call really creates the folder.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(vok::makePrivateDirectory(dir));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_TRUE(vok::isPrivateDirectory(dir));

    // An existing folder keeps its mode, and is told apart when it is open to others; a file in
    // the way is refused.
    ::chmod(dir.c_str(), 0775);
    // On an existing 0775 folder the call still succeeds and does not tighten the mode, so
    // isPrivateDirectory is the check that tells the two apart.
    ASSERT_TRUE(vok::makePrivateDirectory(dir));
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0775u);
    EXPECT_FALSE(vok::isPrivateDirectory(dir));
    std::string file = dir + "/file";
    ::close(::creat(file.c_str(), 0600));
    EXPECT_FALSE(vok::makePrivateDirectory(file));
    EXPECT_FALSE(vok::makePrivateDirectory(""));
    std::filesystem::remove_all(dir);
}

TEST(SystemInfo, RuntimeDirectoryIsPrivate) {
    std::string dir = runtimeDirectory();
    ASSERT_FALSE(dir.empty());
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The mode alone is not enough: the folder must also belong to the effective user.
    EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace
