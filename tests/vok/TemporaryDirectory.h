// Test helpers for file tests: a private directory (in the temporary folder, $TMPDIR) removed with everything in it
// when the test ends, small file utilities, and a file-size limit that makes writes fail.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>
#include <sys/resource.h>
#include <string>

#include "vok/STRING.h"

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vok-files-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // The path of a name inside the directory (UTF-8 bytes).
    std::string path(const std::string& name) const { return root + "/" + name; }
    // The same as a library path, marked UTF-8 where it is not 7-bit.
    vok::STRING string(const std::string& name) const { return vok::STRING::fromUtf8(path(name)); }
    const std::string& getRoot() const noexcept { return root; }

private:
    std::string root;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    ASSERT_TRUE(file.good()) << path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Runs call and expects an error of class E whose message starts with prefix.
template <class E, class Call>
void expectErrorStartingWith(Call call, const std::string& prefix) {
    try {
        call();
        ADD_FAILURE() << "nothing raised, expected \"" << prefix << '"';
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    }
}

// Makes writes beyond a size fail (EFBIG) for the scope, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit { bytes, saved.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved {};
    void (*previousHandler)(int) = nullptr;
};
