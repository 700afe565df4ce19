/*
 * Tests vok::ofstream in its four safe write modes on a real temporary folder. Most cases start
 * from a target holding "old" and compare the target and its side files, target.new and
 * target.backup, after the open, after close and after destruction without close, showing that
 * close commits and destruction rolls back. Further cases make the open, the write or the rename
 * fail, plant links and files at side-file names, and use setSafeWriteHook to swap a file for a
 * link between two steps. They check that a file outside the write is left unchanged and that
 * these failures set the failbit or throw.
 */
#include "vok/basic_ofstream.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "TemporaryDirectory.h"
#include "vok/exceptions.h"

namespace {

// The files a write leaves: the target and its two side files, "" for a missing one.
struct Files {
    std::string target;
    std::string newFile;
    std::string backup;
    // Defaulted equality compares all three members, and the operator<< below lets gtest print
    // both sides of a mismatch.
    bool operator==(const Files&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Files& files) {
    return out << "target \"" << files.target << "\", .new \"" << files.newFile << "\", .backup \"" << files.backup
               << '"';
}

// The brackets tell an existing empty file, "<>", from a missing one, "".
std::string contentOrNothing(const std::string& path) { return fileExists(path) ? "<" + readFile(path) + ">" : ""; }

Files filesOf(const TemporaryDirectory& directory) {
    return {contentOrNothing(directory.path("target")), contentOrNothing(directory.path("target.new")),
            contentOrNothing(directory.path("target.backup"))};
}

// Reading the table: SAFE_WRITE_NEW leaves "old" in the target and opens an empty target.new;
// close renames it over the target, giving {"<new>","",""}, while destruction removes it, giving
// {"<old>","",""}. SAFE_WRITE_COPY copies "old" to target.backup and writes the target in place,
// yet its rollback still ends with "old" and no backup.
TEST(basic_ofstream, EveryModeCommitsOnCloseAndRollsBackOtherwise) {
    const struct {
        int mode;
        bool close;
        Files whileWriting;
        Files after;
    } cases[] = {
        {vok::SAFE_WRITE_DIRECT, true, {"<>", "", ""}, {"<new>", "", ""}},
        {vok::SAFE_WRITE_DIRECT, false, {"<>", "", ""}, {"<new>", "", ""}},  // nothing to undo
        {vok::SAFE_WRITE_NEW, true, {"<old>", "<>", ""}, {"<new>", "", ""}},
        {vok::SAFE_WRITE_NEW, false, {"<old>", "<>", ""}, {"<old>", "", ""}},
        {vok::SAFE_WRITE_COPY, true, {"<>", "", "<old>"}, {"<new>", "", "<old>"}},
        {vok::SAFE_WRITE_COPY, false, {"<>", "", "<old>"}, {"<old>", "", ""}},
        {vok::SAFE_WRITE_BACKUP, true, {"<old>", "<>", ""}, {"<new>", "", "<old>"}},
        {vok::SAFE_WRITE_BACKUP, false, {"<old>", "<>", ""}, {"<old>", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.close ? ", closed" : ", destroyed"));
        TemporaryDirectory directory;
        writeFile(directory.path("target"), "old");
        {
            vok::ofstream out(directory.string("target"), c.mode);
            ASSERT_TRUE(out.is_open());
            EXPECT_EQ(filesOf(directory), c.whileWriting);
            // While open, getFileName gives the target's path, not the side file's.
            EXPECT_STREQ(out.getFileName().c_str(), directory.path("target").c_str());
            out << "new";
            if (c.close) {
                out.close();
                EXPECT_FALSE(out.fail());
                EXPECT_TRUE(out.getFileName().isEmpty());
            }
        }
        // This runs after the block, so in the cases without close the destructor has run.
        EXPECT_EQ(filesOf(directory), c.after);
    }
}

TEST(basic_ofstream, ANewTargetIsCreated) {
    // SAFE_WRITE_COPY is left out because it needs an existing file to back up.
    for (int mode : {vok::SAFE_WRITE_DIRECT, vok::SAFE_WRITE_NEW, vok::SAFE_WRITE_BACKUP}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TemporaryDirectory directory;
        vok::ofstream out(directory.string("target"), mode);
        out << "first";
        out.close();
        EXPECT_FALSE(out.fail());
        EXPECT_EQ(filesOf(directory), (Files{"<first>", "", ""}));
    }
}

TEST(basic_ofstream, ASecondBackupReplacesTheFirst) {
    TemporaryDirectory directory;
    writeFile(directory.path("target"), "v1");
    vok::ofstream out;
    for (const char* content : {"v2", "v3"}) {
        // The second open first commits v2 (target v2, backup v1); the final close commits v3 and
        // replaces the backup with v2.
        out.open(directory.string("target"), vok::SAFE_WRITE_BACKUP);
        out << content;
    }
    out.close();  // the second open committed v2 first
    EXPECT_EQ(filesOf(directory), (Files{"<v3>", "", "<v2>"}));
}

TEST(basic_ofstream, CopyModeNeedsAnExistingFile) {
    TemporaryDirectory directory;
    const std::string target = directory.path("target");
    // Copy mode reads the target to make its backup, so a missing target throws OpenReadError
    // naming the path and nothing is created.
    expectErrorStartingWith<vok::OpenReadError>([&] { vok::ofstream out(target.c_str(), vok::SAFE_WRITE_COPY); },
                                                "File Open For Read Failed: " + target);
    EXPECT_EQ(filesOf(directory), (Files{"", "", ""}));
}

TEST(basic_ofstream, AFailedWriteIsRolledBackInsteadOfCommitted) {
    for (int mode : {vok::SAFE_WRITE_NEW, vok::SAFE_WRITE_COPY, vok::SAFE_WRITE_BACKUP}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TemporaryDirectory directory;
        writeFile(directory.path("target"), "old");
        vok::ofstream out(directory.string("target"), mode);
        {
            FileSizeLimit limit(10);
            // The flush sends the 100000 bytes to the file inside the limit's scope, so the
            // failure arises before or at close.
            out << std::string(100000, 'x') << std::flush;
            out.close();
        }
        EXPECT_TRUE(out.fail());
        // In each of these modes a failed write ends as though nothing had been written: target
        // "old", no side files.
        EXPECT_EQ(filesOf(directory), (Files{"<old>", "", ""}));
    }
}

TEST(basic_ofstream, AFailedOpenCommitsNothing) {
    // Directories in the place of every side file name make the open fail; closing must then
    // leave the target alone instead of replacing it with a file that was never written.
    for (int mode : {vok::SAFE_WRITE_NEW, vok::SAFE_WRITE_BACKUP}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        TemporaryDirectory directory;
        writeFile(directory.path("target"), "old");
        ASSERT_EQ(::mkdir(directory.path("target.new").c_str(), 0700), 0);
        // Folders block target.new and target.new.1 to target.new.99, and the open is expected to
        // find no side file it can create.
        for (int n = 1; n < 100; ++n)
            ASSERT_EQ(::mkdir(directory.path("target.new." + std::to_string(n)).c_str(), 0700), 0);
        vok::ofstream out(directory.string("target"), mode);
        EXPECT_FALSE(out.is_open());
        EXPECT_TRUE(out.fail());
        EXPECT_TRUE(out.getFileName().isEmpty());
        out.close();
        // A close after a failed open must not replace the target.
        EXPECT_EQ(readFile(directory.path("target")), "old");
        EXPECT_FALSE(fileExists(directory.path("target.backup")));
    }
}

TEST(basic_ofstream, AFailedCommitSetsTheFailbit) {
    // The target is a directory that is not empty: the file written beside it cannot be
    // renamed over it.
    TemporaryDirectory directory;
    ASSERT_EQ(::mkdir(directory.path("target").c_str(), 0700), 0);
    writeFile(directory.path("target/inside"), "keep");
    // The side file opens beside the folder without trouble; only the rename at close fails.
    vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_NEW);
    ASSERT_TRUE(out.is_open());
    out << "new";
    out.close();
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(readFile(directory.path("target/inside")), "keep");
}

}  // namespace

namespace {

// A side file name someone else put there: a link to a file of theirs, or a file.
TEST(basic_ofstream, APlantedSideFileIsNeitherFollowedNorOverwritten) {
    for (const int mode : {vok::SAFE_WRITE_NEW, vok::SAFE_WRITE_BACKUP}) {
        SCOPED_TRACE(mode);
        TemporaryDirectory directory;
        writeFile(directory.path("victim"), "victim");
        writeFile(directory.path("target"), "old");
        // target.new is a link and target.new.1 a file, so the write must take a further name; the
        // last check shows target.new.2 was used and renamed onto the target.
        ASSERT_EQ(::symlink(directory.path("victim").c_str(), directory.path("target.new").c_str()), 0);
        writeFile(directory.path("target.new.1"), "someone's");

        vok::ofstream out(directory.string("target"), mode);
        ASSERT_TRUE(out.is_open());
        out << "new";
        out.close();
        EXPECT_FALSE(out.fail());

        EXPECT_EQ(readFile(directory.path("target")), "new");
        EXPECT_FALSE(std::filesystem::is_symlink(directory.path("target"))) << "the target is no link";
        EXPECT_EQ(readFile(directory.path("victim")), "victim");
        // Both planted names are left as they were.
        EXPECT_TRUE(std::filesystem::is_symlink(directory.path("target.new")));
        EXPECT_EQ(readFile(directory.path("target.new.1")), "someone's");
        EXPECT_FALSE(fileExists(directory.path("target.new.2"))) << "the fresh side file became the target";
    }
}

TEST(basic_ofstream, ARollbackRemovesOnlyItsOwnSideFile) {
    TemporaryDirectory directory;
    writeFile(directory.path("target"), "old");
    // The file at target.new makes the write choose another name; the rollback removes only that
    // one and no target.new.1 remains.
    writeFile(directory.path("target.new"), "someone's");
    {
        vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_NEW);
        ASSERT_TRUE(out.is_open());
        out << "new";
    }
    EXPECT_EQ(readFile(directory.path("target")), "old");
    EXPECT_EQ(readFile(directory.path("target.new")), "someone's");
    EXPECT_FALSE(fileExists(directory.path("target.new.1")));
}

TEST(basic_ofstream, ASideFileThatCannotBeCreatedFailsTheOpen) {
    TemporaryDirectory directory;
    vok::ofstream out(directory.string("missing/target"), vok::SAFE_WRITE_NEW);
    EXPECT_FALSE(out.is_open());
    EXPECT_TRUE(out.fail());
    out.close();
    // The open does not create the missing folder.
    EXPECT_FALSE(fileExists(directory.path("missing")));
}

}  // namespace

namespace {

// Between two steps of a write, someone replaces the file just made by a link to a file of
// theirs.
struct LinkSwap {
    // Fields: the step at which to swap, the file the link points to, and whether the swap
    // happened.
    vok::SafeWriteStep step;
    std::string victim;
    bool done = false;
};
// The hook is a plain function, so it finds its swap through this pointer, set only while a
// SwapLinkAt lives.
LinkSwap* activeSwap = nullptr;

// Called by the write at each step with the path it just handled; only at the chosen step is that
// file replaced by a link to the victim.
void swapInLink(vok::SafeWriteStep step, const vok::STRING& path) {
    if (activeSwap == nullptr || step != activeSwap->step) return;
    ASSERT_EQ(::unlink(path.c_str()), 0) << path.c_str();
    ASSERT_EQ(::symlink(activeSwap->victim.c_str(), path.c_str()), 0) << path.c_str();
    activeSwap->done = true;
}

class SwapLinkAt {
public:
    // The pointer is set before the hook is installed, and the destructor removes the hook before
    // clearing it; copies are deleted because the pointer refers into this object.
    SwapLinkAt(vok::SafeWriteStep step, const std::string& victim) : swap{step, victim} {
        activeSwap = &swap;
        vok::setSafeWriteHook(swapInLink);
    }
    ~SwapLinkAt() {
        vok::setSafeWriteHook(nullptr);
        activeSwap = nullptr;
    }
    SwapLinkAt(const SwapLinkAt&) = delete;
    SwapLinkAt& operator=(const SwapLinkAt&) = delete;
    bool done() const { return swap.done; }

private:
    LinkSwap swap;
};

TEST(basic_ofstream, ASideFileSwappedForALinkIsNeitherWrittenThroughNorCommitted) {
    for (const int mode : {vok::SAFE_WRITE_NEW, vok::SAFE_WRITE_BACKUP}) {
        // The swap comes right after the side file is made or just before it is renamed over the
        // target.
        for (const auto step : {vok::SafeWriteStep::SideFileCreated, vok::SafeWriteStep::AboutToRename}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", step " << static_cast<int>(step));
            TemporaryDirectory directory;
            writeFile(directory.path("victim"), "victim");
            writeFile(directory.path("target"), "old");
            {
                SwapLinkAt swap(step, directory.path("victim"));
                vok::ofstream out(directory.string("target"), mode);
                ASSERT_TRUE(out.is_open());
                out << "new";
                out.close();
                EXPECT_TRUE(swap.done());
                // close must notice that the side file is no longer its own and refuse, rather
                // than rename the link over the target.
                EXPECT_TRUE(out.fail()) << "a commit of someone else's file reported as done";
            }
            EXPECT_EQ(readFile(directory.path("victim")), "victim");
            EXPECT_EQ(readFile(directory.path("target")), "old");
            EXPECT_FALSE(std::filesystem::is_symlink(directory.path("target")));
            // With the commit refused, backup mode keeps no backup either.
            EXPECT_FALSE(fileExists(directory.path("target.backup")));
        }
    }
}

TEST(basic_ofstream, ABackupSwappedForALinkIsNeitherWrittenThroughNorPutInPlace) {
    for (const auto step : {vok::SafeWriteStep::SideFileCreated, vok::SafeWriteStep::BackupCopied}) {
        SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(step));
        TemporaryDirectory directory;
        writeFile(directory.path("victim"), "victim");
        writeFile(directory.path("target"), "old");
        SwapLinkAt swap(step, directory.path("victim"));
        const std::string backup = directory.path("target.backup");
        // Copy mode throws from the constructor, naming the backup, once the file it made there
        // has been swapped for a link.
        expectErrorStartingWith<vok::OpenWriteError>(
            [&] { vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_COPY); },
            "File Open For Write Failed: " + backup);
        EXPECT_TRUE(swap.done());
        EXPECT_EQ(readFile(directory.path("victim")), "victim");
        EXPECT_EQ(readFile(directory.path("target")), "old");
        EXPECT_FALSE(fileExists(backup));
    }
}

TEST(basic_ofstream, ALinkPlantedAtTheBackupIsReplacedNotWrittenThrough) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed" : "destroyed");
        TemporaryDirectory directory;
        writeFile(directory.path("victim"), "victim");
        writeFile(directory.path("target"), "old");
        ASSERT_EQ(::symlink(directory.path("victim").c_str(), directory.path("target.backup").c_str()), 0);
        {
            vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_COPY);
            ASSERT_TRUE(out.is_open());
            // The planted link is replaced by a file of the write's own holding the old content,
            // not written through into the victim.
            EXPECT_FALSE(std::filesystem::is_symlink(directory.path("target.backup")));
            EXPECT_EQ(readFile(directory.path("target.backup")), "old");
            out << "new";
            if (close) out.close();
        }
        EXPECT_EQ(readFile(directory.path("victim")), "victim");
        // close commits "new"; destruction without close rolls back to "old".
        EXPECT_EQ(readFile(directory.path("target")), close ? "new" : "old");
        EXPECT_FALSE(fileExists(directory.path("target.backup.new")));
    }
}

TEST(basic_ofstream, TheBackupKeepsTheTimesOfTheFile) {
    TemporaryDirectory directory;
    writeFile(directory.path("target"), "old");
    // The stat checks below show the first value is the access time and the second the
    // modification time.
    const vok::FileTimes times{1'000'000'000, 900'000'000};
    ASSERT_EQ(vok::setFileTimes(directory.string("target"), &times), 0);
    vok::ofstream out(directory.string("target"), vok::SAFE_WRITE_COPY);
    struct stat backup;
    ASSERT_EQ(::stat(directory.path("target.backup").c_str(), &backup), 0);
    // The backup carries the modification and access times of the file it copies.
    EXPECT_EQ(backup.st_mtime, 900'000'000);
    EXPECT_EQ(backup.st_atime, 1'000'000'000);
}

}  // namespace
