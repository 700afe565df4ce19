#include "vok/copyFile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "TemporaryDirectory.h"

namespace {

TEST(copyFile, ConcurrentCopiesKeepTheirOwnData) {
    // Every copy must use a buffer of its own: a shared one would mix the files' bytes.
    // With TZ unset glibc reloads the zone name on every mktime, under a lock of its own
    // that ThreadSanitizer cannot see; naming the zone (the same one) avoids that report.
    ::setenv("TZ", ":/etc/localtime", 0);
    constexpr int threads = 4;
    constexpr int rounds = 3;
    TemporaryDirectory directory;
    std::vector<std::string> contents;
    for (int i = 0; i < threads; ++i) {
        contents.push_back(std::string(vok::copyBufferSize + 4096 * (i + 1), static_cast<char>('a' + i)));
        writeFile(directory.path("source" + std::to_string(i)), contents.back());
    }
    std::vector<std::thread> workers;
    std::vector<std::string> failures(threads);
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            const std::string source = directory.path("source" + std::to_string(i));
            const std::string target = directory.path("target" + std::to_string(i));
            try {
                for (int round = 0; round < rounds; ++round) vok::copyFile(source.c_str(), target.c_str());
            } catch (const std::exception& e) {
                failures[i] = e.what();
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (int i = 0; i < threads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(failures[i], "");
        EXPECT_TRUE(readFile(directory.path("target" + std::to_string(i))) == contents[i]);
    }
}

}  // namespace
