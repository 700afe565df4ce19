/*
 * Checks the vok file helpers against the real file system: turning marked names into on-disk
 * bytes and back, existence and access checks, file times, renaming and removing, and case-blind
 * name patterns. Each test that touches disk makes its own TemporaryDirectory, creates files
 * through raw-byte helpers, then compares what the vok calls report with direct POSIX calls or
 * file contents.
 */
#include "vok/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TemporaryDirectory.h"
#include "Unprivileged.h"
#include "vok/FileNamePattern.h"
#include "vok/STDfile.h"
#include "vok/uSTRING.h"

namespace {

// Builds a STRING from raw bytes and then marks it as Windows-1252, so the same bytes reach the
// library under that character set instead of whatever the constructor would pick.
vok::STRING ansi(const std::string& bytes) {
    vok::STRING text(bytes.c_str());
    text.setCharset(vok::CHARSET_ANSI);
    return text;
}

TEST(files, PathsOfEveryMarkNameTheSameFile) {
    TemporaryDirectory directory;
    const std::string root = directory.getRoot();
    // The file is made from raw path bytes, so its name on disk does not depend on the conversion
    // under test.
    writeFile(directory.path("\xC3\xA4pfel"), "x");  // "äpfel" on disk, UTF-8
    const struct {
        const char* name;
        vok::STRING path;
    } cases[] = {
        {"UTF-8", vok::STRING::fromUtf8(root + "/\xC3\xA4pfel")},
        {"Windows-1252", ansi(root + "/\xE4pfel")},
        {"detected 8-bit", vok::STRING((root + "/\xE4pfel").c_str())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever mark the name carries, the path handed to the system must be the UTF-8 bytes;
        // the third row leaves the mark to the STRING constructor's own detection.
        EXPECT_EQ(vok::fileSystemPath(c.path), root + "/\xC3\xA4pfel");
        EXPECT_EQ(vok::exists(c.path), vok::EXISTS_FILE);
        vok::STDfile file(vok::openFile(c.path, "rb"));
        EXPECT_TRUE(file);
        vok::uSTRING wide;
        // The wide copy must reach the same file, so conversion through uSTRING has to agree with
        // the narrow path.
        wide.assignSTRING(c.path);
        EXPECT_EQ(vok::existsWide(wide), vok::EXISTS_FILE);
    }
}

// A name read from disk must keep Windows-1252 when every character fits it, and otherwise keep
// its bytes unchanged and marked UTF-8, even bytes that are no valid UTF-8.
TEST(files, NamesFromTheFileSystem) {
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
        int charset;
    } cases[] = {
        {"7-bit", "plain.txt", "plain.txt", vok::CHARSET_ANSI},
        {"Windows-1252 letters", "\xC3\xA4\xE2\x82\xAC.txt", "\xE4\x80.txt", vok::CHARSET_ANSI},
        {"a character Windows-1252 lacks", "\xC4\x80.txt", "\xC4\x80.txt", vok::CHARSET_UTF8},
        {"a character beyond 16 bits", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", vok::CHARSET_UTF8},
        {"bytes that are no UTF-8", "a\xFF\xE4", "a\xFF\xE4", vok::CHARSET_UTF8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vok::STRING name = vok::nameFromFileSystem(c.bytes);
        EXPECT_EQ(std::string(name.c_str()), c.text);
        EXPECT_EQ(name.getCharset(), c.charset);
        // In the second row five leading bytes shrink to two in the name, and fileSystemPath must
        // rebuild all five.
        EXPECT_EQ(vok::fileSystemPath(name), c.bytes) << "the name must lead back to the same file";
    }
}

TEST(files, ExistsAndCheckAccess) {
    TemporaryDirectory directory;
    writeFile(directory.path("file"), "x");
    ASSERT_EQ(::mkdir(directory.path("folder").c_str(), 0700), 0);
    writeFile(directory.path("readonly"), "x");
    // Without write bits the readonly rows must pass mode 4 and fail mode 2.
    ASSERT_EQ(::chmod(directory.path("readonly").c_str(), 0444), 0);

    const struct {
        std::string name;
        int exists;
        int mode;
        int access;
    } cases[] = {
        {"missing", vok::EXISTS_NOTHING, 0, -1}, {"missing", vok::EXISTS_NOTHING, 2, -1},
        {"file", vok::EXISTS_FILE, 0, 0},        {"file", vok::EXISTS_FILE, 2, 0},
        {"file", vok::EXISTS_FILE, 4, 0},        {"folder", vok::EXISTS_DIRECTORY, 0, 0},
        {"folder", vok::EXISTS_DIRECTORY, 2, 0}, {"readonly", vok::EXISTS_FILE, 4, 0},
        {"readonly", vok::EXISTS_FILE, 2, -1},
    };
    // The checks run as an unprivileged user because a superuser passes permission checks, which
    // would hide the read-only failure.
    asUnprivilegedUser(directory.getRoot(), [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
            const vok::STRING path = directory.string(c.name);
            EXPECT_EQ(vok::exists(path), c.exists);
            // Cleared so the ENOENT check sees what checkAccess set, not a value left from an
            // earlier call.
            errno = 0;
            EXPECT_EQ(vok::checkAccess(path, c.mode), c.access);
            if (c.exists == vok::EXISTS_NOTHING) {
                EXPECT_EQ(errno, ENOENT);
            }
        }
    });
    EXPECT_EQ(readFile(directory.path("file")), "x") << "the write test must not truncate";
}

TEST(files, SetFileTimes) {
    TemporaryDirectory directory;
    const std::string path = directory.path("file");
    writeFile(path, "x");
    const vok::FileTimes times{1'000'000'000, 1'100'000'000};
    ASSERT_EQ(vok::setFileTimes(path.c_str(), &times), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_atime, 1'000'000'000);
    EXPECT_EQ(info.st_mtime, 1'100'000'000);

    // Taken before the call, so a null times pointer must leave both times at or after this
    // second.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(vok::setFileTimes(path.c_str(), nullptr), 0);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_GE(info.st_mtime, before);
    EXPECT_GE(info.st_atime, before);

    errno = 0;
    EXPECT_EQ(vok::setFileTimes(directory.string("missing"), &times), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fileExists(directory.path("missing"))) << "setting times never creates a file";
}

TEST(files, RemoveAndRename) {
    TemporaryDirectory directory;
    writeFile(directory.path("a"), "1");
    // The target is given as Windows-1252, yet the file must appear under its UTF-8 bytes.
    EXPECT_EQ(vok::renameFile(directory.string("a"), ansi(directory.path("\xE4"))), 0);
    EXPECT_EQ(readFile(directory.path("\xC3\xA4")), "1");
    // The source is already gone, so this rename fails, as does the second remove below.
    EXPECT_EQ(vok::renameFile(directory.string("a"), directory.string("b")), -1);
    EXPECT_EQ(vok::removeFile(directory.string("\xC3\xA4")), 0);
    EXPECT_EQ(vok::removeFile(directory.string("\xC3\xA4")), -1);
}

// Star matches any run including none, question mark exactly one character and never none,
// brackets are literal and the whole name must match. Case is ignored also beyond ASCII, and a
// byte that is no UTF-8 counts as one character that only wildcards match.
TEST(FileNamePattern, MatchesWithoutRegardToCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*", "", true},
        {"*.*", "no-dot", true},
        {"*.*", "a.b", true},
        {"*.txt", "notes.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", ".txt", true},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", ".txt", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abcbc", true},
        {"a*b*c", "acb", false},
        {"*a", "baba", true},
        {"*a", "bab", false},
        {"[ab].txt", "[ab].txt", true},
        {"[ab].txt", "a.txt", false},
        {"README", "readme", true},
        {"\xC3\xA4*", "\xC3\x84RGER", true},  // ä matches Ä
        {"\xC5\xA1*", "\xC5\xA0x", true},     // š matches Š
        {"?x", "\xC3\xA4x", true},            // one character, two bytes
        {"?", "\xFF", true},                  // an invalid byte is one character
        {"\xFF", "\xFF", false},              // ...that only wildcards match
        {"ab", "abc", false},
        {"abc", "ab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.name);
        EXPECT_EQ(vok::FileNamePattern(c.pattern).matches(c.name), c.matches);
    }
}

}  // namespace
