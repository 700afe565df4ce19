/*
 * Exercises vok::copyFile on real files inside a TemporaryDirectory: each test writes a source,
 * sets its times with vok::setFileTimes, copies it, and then checks the target's bytes, its stat
 * times, the type and message prefix of any raised LibraryException, and whether a target was left
 * behind. statOf, isA and pattern are the shared helpers for those checks. The sizes are derived
 * from vok::copyBufferSize, so the boundary cases follow that constant if it changes.
 */
#include "vok/copyFile.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryDirectory.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace {

// A failed stat is reported as a soft failure naming the path, and the zero-initialised struct is
// returned so that later field checks fail visibly instead of reading indeterminate values.
struct stat statOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Taken by address as a plain function pointer in the failure table, so each row can name the
// exception class it expects without writing a catch clause per type.
template <class E>
bool isA(const vok::LibraryException& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// Byte i is (7i + i/4096) & 0xFF, so byte 0 is 0 and byte 4096 is 28673 & 255 = 1. The i/4096 term
// shifts each 4096-byte block, which means a copy that repeats or skips a block shows up as a
// content difference.
std::string pattern(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return content;
}

TEST(copyFile, CopiesContentAndTimesAtBufferBoundaries) {
    // Empty, one byte, a partial buffer, one under, exactly at and one over the buffer size, and
    // two full buffers plus 3 bytes cover every way the copy loop can end.
    const std::size_t sizes[] = {
        0, 1, 1000, vok::copyBufferSize - 1, vok::copyBufferSize, vok::copyBufferSize + 1, 2 * vok::copyBufferSize + 3};
    TemporaryDirectory directory;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string source = directory.path("source");
        const std::string target = directory.path("target");
        const std::string content = pattern(size);
        writeFile(source, content);
        // A modification time in the past and an access time before it.
        const vok::FileTimes times{1'500'000'000, 1'600'000'000};
        // The first value is the access time and the second is the modification time, which is why
        // st_mtime is compared with 1'600'000'000 below.
        ASSERT_EQ(vok::setFileTimes(source.c_str(), &times), 0);

        vok::copyFile(source.c_str(), target.c_str());

        EXPECT_TRUE(readFile(target) == content) << "content differs";
        const struct stat copied = statOf(target);
        EXPECT_EQ(copied.st_mtime, 1'600'000'000);
        // Only the modification time is required to be carried over exactly; the access time is
        // only required not to precede it.
        EXPECT_GE(copied.st_atime, copied.st_mtime) << "access before modification";
    }
}

// The target is longer than the new content, so an exact "new" result proves that the old tail was
// truncated. Here the access time is the newer of the two.
TEST(copyFile, ReplacesAnExistingTargetAndKeepsANewerAccessTime) {
    TemporaryDirectory directory;
    const std::string source = directory.path("source");
    const std::string target = directory.path("target");
    writeFile(source, "new");
    writeFile(target, "older and longer content");
    const vok::FileTimes times{1'700'000'000, 1'600'000'000};
    ASSERT_EQ(vok::setFileTimes(source.c_str(), &times), 0);
    vok::copyFile(source.c_str(), target.c_str());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(statOf(target).st_mtime, 1'600'000'000);
    EXPECT_GE(statOf(target).st_atime, 1'600'000'000);
}

// Each row gives the expected exception class and the message prefix; after "Caused by: " comes
// system error text, so only the prefix is compared.
TEST(copyFile, FailuresRaiseNamingTheFileAndLeaveNoTarget) {
    TemporaryDirectory directory;
    writeFile(directory.path("source"), "data");
    ASSERT_EQ(::mkdir(directory.path("folder").c_str(), 0700), 0);
    const struct {
        const char* name;
        std::string source;
        std::string target;
        std::string messageStart;
        bool (*raised)(const vok::LibraryException&);
    } cases[] = {
        {"missing source", directory.path("missing"), directory.path("t1"),
         "File Open For Read Failed: " + directory.path("missing"), &isA<vok::OpenReadError>},
        {"target in a missing directory", directory.path("source"), directory.path("nowhere/target"),
         "File Open For Write Failed: " + directory.path("nowhere/target") + ": Caused by: ",
         &isA<vok::OpenWriteError>},
        {"target is a directory", directory.path("source"), directory.path("folder"),
         "File Open For Write Failed: " + directory.path("folder"), &isA<vok::OpenWriteError>},
        {"source is a directory, so reading fails", directory.path("folder"), directory.path("t2"),
         "File Write Failed: " + directory.path("t2") + ": Caused by: ", &isA<vok::WriteError>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vok::copyFile(c.source.c_str(), c.target.c_str());
            ADD_FAILURE() << "nothing raised";
        } catch (const vok::LibraryException& e) {
            EXPECT_TRUE(c.raised(e)) << e.what();
            // If e.what() is shorter than the expected prefix, substr returns the whole message
            // and the comparison still fails, naming the message.
            EXPECT_EQ(std::string(e.what()).substr(0, c.messageStart.size()), c.messageStart) << e.what();
        }
        // The folder row's target is a directory that existed beforehand, so the "no target left"
        // check would be wrong for it.
        if (c.target != directory.path("folder")) {
            EXPECT_FALSE(fileExists(c.target));
        }
    }
    // No failure path may touch the source, including the row that uses the directory as its
    // source.
    EXPECT_EQ(readFile(directory.path("source")), "data");
}

// Every target resolves to the source file: the same path, a hard link, a symbolic link, and a
// path containing "/./". The refusal must happen before the target is opened for writing, which
// the unchanged "precious" content proves.
TEST(copyFile, CopyOntoItselfIsRefusedAndKeepsTheContent) {
    TemporaryDirectory directory;
    const std::string source = directory.path("source");
    writeFile(source, "precious");
    ASSERT_EQ(::link(source.c_str(), directory.path("hardlink").c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), directory.path("symlink").c_str()), 0);
    for (const std::string& target :
         {source, directory.path("hardlink"), directory.path("symlink"), directory.getRoot() + "/./source"}) {
        SCOPED_TRACE(target);
        expectErrorStartingWith<vok::OpenWriteError>([&] { vok::copyFile(source.c_str(), target.c_str()); },
                                                     "File Open For Write Failed: " + target);
        EXPECT_EQ(readFile(source), "precious");
    }
}

// The FileSizeLimit lives in the inner block, so it is lifted before fileExists runs and before
// the next round writes its source.
TEST(copyFile, AShortCopyIsAnErrorAndRemovesTheTarget) {
    // 3000 bytes fit the C stream's buffer, so they only fail at the final flush on
    // close; 5 MiB fail in the block write itself.
    const std::size_t sizes[] = {3000, vok::copyBufferSize + 1024 * 1024};
    TemporaryDirectory directory;
    for (std::size_t size : sizes) {
        SCOPED_TRACE(testing::Message() << size << " bytes");
        const std::string source = directory.path("source");
        const std::string target = directory.path("target");
        writeFile(source, pattern(size));
        {
            FileSizeLimit limit(1000);
            expectErrorStartingWith<vok::WriteError>([&] { vok::copyFile(source.c_str(), target.c_str()); },
                                                     "File Write Failed: " + target + ": Caused by: ");
        }
        EXPECT_FALSE(fileExists(target));
    }
}

}  // namespace
