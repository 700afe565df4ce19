// Runs the part of a test that needs file permissions to stop it as a user whom they stop.
// Root reads and writes any file, so a test run as root (as CI runs) does that part in a forked
// child that gives the test's folder to "nobody", lets it pass the private folders above, and
// becomes "nobody" before running the part. The child prints its failures as any test does and
// its exit status fails the test. Run as anyone else, the part runs here.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace unprivileged {

// The account of "nobody" (65534 where the system has none).
inline std::pair<uid_t, gid_t> nobody() {
    if (const passwd* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
    return {65534, 65534};
}

// Gives folder and everything in it to the user, and lets others pass (not list) the folders
// above it up to the one that holds the temporary folder, which belong to this test run.
inline bool handOver(const std::filesystem::path& folder, uid_t uid, gid_t gid) {
    if (::lchown(folder.c_str(), uid, gid) != 0) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (::lchown(entry.path().c_str(), uid, gid) != 0) return false;
    const std::filesystem::path last = std::filesystem::temp_directory_path().parent_path();
    for (std::filesystem::path above = folder.parent_path();; above = above.parent_path()) {
        struct stat info {};
        if (::stat(above.c_str(), &info) != 0) return false;
        if (!(info.st_mode & S_IXOTH) && ::chmod(above.c_str(), (info.st_mode & 07777) | S_IXOTH) != 0) return false;
        if (above == last || above == above.parent_path()) return true;
    }
}

}  // namespace unprivileged

inline void asUnprivilegedUser(const std::string& folder, const std::function<void()>& part) {
    if (::geteuid() != 0) {
        part();
        return;
    }
    const auto [uid, gid] = unprivileged::nobody();
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        if (!unprivileged::handOver(folder, uid, gid) || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            std::perror("could not become nobody");
            ::_exit(2);
        }
        part();
        std::cout.flush();
        std::fflush(nullptr);
        // Nothing of the parent's end (its private folders, its test report) runs here.
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the part run as nobody failed (its messages are above); wait status " << status;
}
