/*
 * Checks DirectoryList and DirectoryEntry against real files in a temporary directory. The
 * SortedListing fixture gives three files and one directory distinct sizes, access times and
 * modification times. Because of this, every sort type yields its own order: byName, bySize,
 * byModification, byAccess and directoriesFirst each give a different sequence. Listings are
 * compared with stat results, and the tests cover patterns that match nothing, case- and
 * character-set-insensitive matching, errors on unreadable paths, and findFile's identity fields.
 * Some tests need chmod 0 to deny access, which only holds for a non-root user, so they run inside
 * asUnprivilegedUser.
 */
#include "vok/DirectoryList.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "TemporaryDirectory.h"
#include "Unprivileged.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace {

using vok::DirectoryEntry;

// fileName is a vok::STRING, so it is copied through c_str into std::string for comparison.
std::vector<std::string> namesOf(const vok::DirectoryList& list) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : list) names.push_back(entry.fileName.c_str());
    return names;
}

void setTimes(const std::string& path, std::time_t access, std::time_t modification) {
    const vok::FileTimes times{access, modification};
    // A fatal assertion here returns only from this helper, not from the calling test.
    ASSERT_EQ(vok::setFileTimes(path.c_str(), &times), 0) << path;
}

// Three files and a directory whose sizes and times give each sort type its own order.
class SortedListing : public testing::Test {
protected:
    void SetUp() override {
        // Sizes are 5, 10 and 10; access times are 100, 300 and 200; modification times are 300,
        // 100 and 200, so access and modification give opposite orders.
        makeFile("alpha", 5, 100, 300);
        makeFile("beta", 10, 300, 100);
        makeFile("Gamma", 10, 200, 200);
        // The directory's times of 400 are newer than any file's, so any placement it gets by time
        // would be at the end.
        ASSERT_EQ(::mkdir(directory.path("zdir").c_str(), 0700), 0);
        setTimes(directory.path("zdir"), 400, 400);
    }
    void makeFile(const std::string& name, std::size_t size, std::time_t access, std::time_t modification) {
        writeFile(directory.path(name), std::string(size, 'x'));
        setTimes(directory.path(name), access, modification);
    }

    TemporaryDirectory directory;
};

TEST_F(SortedListing, EachSortTypeGivesItsOrder) {
    const struct {
        const char* pattern;
        DirectoryEntry::SortType sortType;
        std::vector<std::string> names;
    } cases[] = {
        {"*a", DirectoryEntry::byName, {"alpha", "beta", "Gamma"}},
        {"*a", DirectoryEntry::bySize, {"alpha", "beta", "Gamma"}},  // 5, then the 10s by name
        {"*a", DirectoryEntry::byModification, {"beta", "Gamma", "alpha"}},
        {"*a", DirectoryEntry::byAccess, {"alpha", "Gamma", "beta"}},
        {"*", DirectoryEntry::directoriesFirst, {"zdir", "alpha", "beta", "Gamma"}},
        {"*", static_cast<DirectoryEntry::SortType>(42), {"alpha", "beta", "Gamma", "zdir"}},
    };
    // "*a" matches alpha, beta and Gamma but not zdir. Name order puts Gamma after beta, so names
    // compare without case. Size ties between beta and Gamma fall back to name. An unknown sort
    // type, such as 42, falls back to name order.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sort type " << c.sortType);
        vok::DirectoryList list(c.sortType);
        list.dirlist(directory.string(c.pattern));
        std::vector<std::string> names = namesOf(list);
        // A "*" listing also returns "." and "..", which are removed before comparing.
        std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(SortedListing, CreationOrderFollowsTheCreationTimes) {
    // The birth time is the file system's, so only the order is checked.
    vok::DirectoryList list(DirectoryEntry::byCreation);
    list.dirlist(directory.string("*a"));
    ASSERT_EQ(list.getCount(), 3u);
    const DirectoryEntry* previous = nullptr;
    for (const DirectoryEntry& entry : list) {
        if (previous) {
            // compare returns a value not above zero when the first entry sorts no later than the
            // second.
            EXPECT_LE(previous->compare(entry, DirectoryEntry::byCreation), 0);
        }
        previous = &entry;
    }
}

TEST_F(SortedListing, EntriesCarryTheirFields) {
    writeFile(directory.path(".hidden"), "abc");
    // Removing all write bits is what makes the entry report readOnly.
    ASSERT_EQ(::chmod(directory.path("beta").c_str(), 0444), 0);
    vok::DirectoryList list;
    list.dirlist(directory.string("*"));
    int seen = 0;
    for (const DirectoryEntry& entry : list) {
        const std::string name = entry.fileName.c_str();
        if (name == "." || name == "..") continue;
        SCOPED_TRACE(name);
        ++seen;
        struct stat info {};
        ASSERT_EQ(::stat(directory.path(name).c_str(), &info), 0);
        EXPECT_EQ(entry.size, static_cast<std::uint64_t>(info.st_size));
        EXPECT_EQ(entry.modification.toUnixTime(), info.st_mtime);
        EXPECT_EQ(entry.access.toUnixTime(), info.st_atime);
        // The offset belongs to the date of the modification time, as DateTime(time_t) computes
        // it.
        EXPECT_EQ(entry.modification.utcOffset, vok::DateTime(info.st_mtime).utcOffset);
        EXPECT_EQ(entry.directory, name == "zdir");
        EXPECT_EQ(entry.hidden, name == ".hidden");
        EXPECT_EQ(entry.readOnly, name == "beta");
        // A listing leaves the volume serial, file index and link count at zero; findFile fills
        // them for a file it can open.
        EXPECT_EQ(entry.volumeSerial, 0u);
        EXPECT_EQ(entry.fileIndexLow, 0u);
        EXPECT_EQ(entry.fileIndexHigh, 0u);
        EXPECT_EQ(entry.linkCount, 0u);
    }
    // Five entries: alpha, beta, Gamma, zdir and .hidden.
    EXPECT_EQ(seen, 5);
}

TEST_F(SortedListing, NoMatchLeavesTheListEmpty) {
    const struct {
        const char* name;
        std::string pattern;
    } cases[] = {
        {"pattern matching nothing", directory.path("*.none")},
        {"missing directory", directory.path("missing/*")},
        {"a file used as directory", directory.path("alpha/*")},
        {"a name that is not there", directory.path("delta")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vok::DirectoryList list;
        // The list first holds three entries, so each case shows that a failed match clears an
        // earlier listing instead of keeping it.
        list.dirlist(directory.string("*a"));
        ASSERT_EQ(list.getCount(), 3u);
        // None of these patterns raises an error; each just matches nothing.
        list.dirlist(c.pattern.c_str());
        EXPECT_EQ(list.getCount(), 0u);
        EXPECT_EQ(list.begin(), list.end());
    }
}

TEST_F(SortedListing, PatternsMatchWithoutRegardToCaseAndCharacterSet) {
    writeFile(directory.path("\xC3\x84rger.txt"), "");  // "Ärger.txt" on disk
    writeFile(directory.path("\xC4\x80.txt"), "");      // a name outside Windows-1252
    const struct {
        vok::STRING pattern;
        std::vector<std::string> names;
        std::vector<int> charsets;
    } cases[] = {
        {directory.string("ALPHA"), {"alpha"}, {vok::CHARSET_ANSI}},
        {vok::STRING((directory.getRoot() + "/\xE4*").c_str()), {"\xC4rger.txt"}, {vok::CHARSET_ANSI}},
        {directory.string("\xC3\xA4RGER.*"), {"\xC4rger.txt"}, {vok::CHARSET_ANSI}},
        {directory.string("?.txt"), {"\xC4\x80.txt"}, {vok::CHARSET_UTF8}},
        {directory.string("*.TXT"), {"\xC4rger.txt", "\xC4\x80.txt"}, {vok::CHARSET_ANSI, vok::CHARSET_UTF8}},
    };
    // "ALPHA" finds alpha without regard to case. The single byte \xE4 in Windows-1252 matches the
    // UTF-8 name on disk, and that name comes back in Windows-1252 as CHARSET_ANSI. A name
    // Windows-1252 cannot hold stays UTF-8 and is tagged CHARSET_UTF8. "?" matches its two bytes
    // as one character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.c_str());
        vok::DirectoryList list;
        list.dirlist(c.pattern);
        std::vector<std::string> names;
        std::vector<int> charsets;
        for (const DirectoryEntry& entry : list) {
            names.push_back(entry.fileName.c_str());
            charsets.push_back(entry.fileName.getCharset());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(charsets, c.charsets);
    }
}

TEST_F(SortedListing, UnreadableDirectoryRaises) {
    asUnprivilegedUser(directory.getRoot(), [&] {
        // chmod 0 blocks reading the directory only for a non-root user.
        ASSERT_EQ(::chmod(directory.path("zdir").c_str(), 0), 0);
        vok::DirectoryList list;
        list.dirlist(directory.string("*a"));
        const std::string pattern = directory.path("zdir/*");
        // The text after "Caused by: " depends on the system error, so only the prefix is checked.
        expectErrorStartingWith<vok::OpenReadError>([&] { list.dirlist(pattern.c_str()); },
                                                    "File Open For Read Failed: " + pattern + ": Caused by: ");
        // The three entries from the earlier listing survive the exception.
        EXPECT_EQ(list.getCount(), 3u) << "a failed listing keeps the list";
        ::chmod(directory.path("zdir").c_str(), 0700);
    });
}

TEST_F(SortedListing, FindFileFillsIdentityForAnOpenableFile) {
    // The hard link raises the file's link count to 2.
    ASSERT_EQ(::link(directory.path("beta").c_str(), directory.path("beta2").c_str()), 0);
    DirectoryEntry entry(directory.string("beta"));
    entry.findFile();
    struct stat info {};
    ASSERT_EQ(::stat(directory.path("beta").c_str(), &info), 0);
    EXPECT_STREQ(entry.fileName.c_str(), directory.path("beta").c_str());
    EXPECT_EQ(entry.size, 10u);
    EXPECT_EQ(entry.modification.toUnixTime(), 100);
    EXPECT_EQ(entry.access.toUnixTime(), 300);
    EXPECT_FALSE(entry.directory);
    EXPECT_FALSE(entry.hidden);
    EXPECT_EQ(entry.linkCount, 2u);
    // The inode number is split into its low and high 32 bits, and the device is expected as major
    // shifted left 20 bits OR minor.
    EXPECT_EQ(entry.fileIndexLow, static_cast<std::uint32_t>(info.st_ino));
    EXPECT_EQ(entry.fileIndexHigh, static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_ino) >> 32));
    EXPECT_EQ(entry.volumeSerial, (::major(info.st_dev) << 20) | ::minor(info.st_dev));

    DirectoryEntry folder(directory.string("zdir"));
    folder.findFile();
    EXPECT_TRUE(folder.directory);
}

TEST_F(SortedListing, FindFileFallsBackToTheListing) {
    // No file is literally named "g*", so findFile lists the pattern instead; it matches only
    // Gamma, case-insensitively.
    DirectoryEntry single(directory.string("g*"));
    single.findFile();
    EXPECT_STREQ(single.fileName.c_str(), "Gamma") << "the listed name, without directory";
    EXPECT_EQ(single.size, 10u);
    EXPECT_EQ(single.modification.toUnixTime(), 200);

    // "*a" matches three files and "missing" matches none, and both cases raise OpenReadError.
    for (const std::string& name : {std::string("*a"), std::string("missing")}) {
        SCOPED_TRACE(name);
        const std::string path = directory.path(name);
        DirectoryEntry entry(path.c_str());
        expectErrorStartingWith<vok::OpenReadError>([&] { entry.findFile(); },
                                                    "File Open For Read Failed: " + path + ": Caused by: ");
    }
}

TEST_F(SortedListing, FindFileOnAFileThatCannotBeOpened) {
    asUnprivilegedUser(directory.getRoot(), [&] {
        // With the file unopenable, findFile falls back to the listing: it keeps the bare name and
        // size, and leaves linkCount at 0.
        ASSERT_EQ(::chmod(directory.path("alpha").c_str(), 0), 0);
        DirectoryEntry entry(directory.string("alpha"));
        entry.findFile();
        EXPECT_STREQ(entry.fileName.c_str(), "alpha");
        EXPECT_EQ(entry.size, 5u);
        EXPECT_EQ(entry.linkCount, 0u);
    });
}

}  // namespace
