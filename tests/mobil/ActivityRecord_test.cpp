/*
 * Tests how activity records are built and appended to the activity CSV file. Start and stop
 * records are written as CSV lines with a short date and time format, and the test reads them back
 * through the CSV reader unchanged. The append function writes the header into a new or empty file
 * and starts each record on a line of its own. It also gives a new file the mode the umask allows
 * and reports files it could not open. Under a file size limit, a record goes in whole or not at
 * all, and the file is cut back to its previous length when it does not fit.
 */
#include "mobil/ActivityRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <sstream>

#include "mobil/ActivityFile.h"
#include "vok/ArrayOfStrings.h"
#include "vok/csv.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

// Builds a task entry with only an id, a project and a title set.
TASK_ENTRY task(int id, const char* project, const char* title) {
    TASK_ENTRY entry;
    entry.id = id;
    entry.project = project;
    entry.title = title;
    return entry;
}

}  // namespace

// Day, month and hour have no leading zero, while minutes and seconds always have two digits.
// Milliseconds are dropped, so 999 ms still gives ":00".
TEST(ActivityRecord, DateAndTimeWithoutLeadingZerosSaveMinutesAndSeconds) {
    const struct {
        vok::Timestamp at;
        const char* text;
    } cases[] = {
        {{2001, 7, 3, 8, 5, 9, 0}, "3.7.2001 8:05:09"},
        {{2001, 7, 3, 12, 30, 0, 0}, "3.7.2001 12:30:00"},
        {{2024, 12, 31, 0, 0, 0, 999}, "31.12.2024 0:00:00"},
        {{1999, 1, 1, 23, 59, 59, 0}, "1.1.1999 23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(recordTime(c.at), c.text);
}

// A start record is the id, the project and title in quotes, and the time, ended by CR LF. Quotes
// and backslashes are doubled and other bytes are kept as they are. A stop record has id 0 and "-"
// for project and title.
TEST(ActivityRecord, StartAndStopRecords) {
    const vok::Timestamp at{2001, 7, 3, 8, 5, 9, 0};
    const struct {
        const char* name;
        std::string record;
        std::string expected;
    } cases[] = {
        {"start", startRecord(task(17, "Kunde A", "Angebot"), at), "17,\"Kunde A\",\"Angebot\",3.7.2001 8:05:09\r\n"},
        {"negative id", startRecord(task(-3, "P", "T"), at), "-3,\"P\",\"T\",3.7.2001 8:05:09\r\n"},
        {"Windows-1252 bytes kept", startRecord(task(5, "B\xFCro", "\x80 Kosten"), at),
         "5,\"B\xFCro\",\"\x80 Kosten\",3.7.2001 8:05:09\r\n"},
        {"quote and backslash doubled", startRecord(task(6, "Say \"hi\"", "C:\\temp, x;y"), at),
         "6,\"Say \"\"hi\"\"\",\"C:\\\\temp, x;y\",3.7.2001 8:05:09\r\n"},
        {"stop", stopRecord({2001, 7, 3, 12, 30, 0, 0}), "0,\"-\",\"-\",3.7.2001 12:30:00\r\n"},
        {"header", activityFileHeader(), "ID,PROJECT,TITLE,START_TIME\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.record, c.expected) << c.name;
}

// Every pair of the eight texts is tried, 64 records in all, including empty texts and texts made
// only of quotes or backslashes.
TEST(ActivityRecord, TheCsvReaderGetsProjectAndTitleBackUnchanged) {
    const char* const texts[] = {
        "Say \"hi\"", "\"", "ends with \"", "C:\\temp\\", "\\\"", "a, b; c", "\xC4rger \x80", "",
    };
    for (const char* project : texts)
        for (const char* title : texts) {
            SCOPED_TRACE(std::string(project) + " | " + title);
            std::istringstream in(startRecord(task(17, project, title), {2001, 7, 3, 8, 5, 9, 0}));
            vok::ArrayOfStrings fields;
            vok::readCSVLine(in, fields);
            ASSERT_EQ(fields.getCount(), 4u);
            EXPECT_STREQ(fields[0].c_str(), "17");
            EXPECT_STREQ(fields[1].c_str(), project);
            EXPECT_STREQ(fields[2].c_str(), title);
            EXPECT_STREQ(fields[3].c_str(), "3.7.2001 8:05:09");
        }
}

// Each test gets a new temporary directory and the path of Activity.csv inside it.
class ActivityFileTest : public ::testing::Test {
protected:
    TemporaryDirectory dir;
    const std::string path = dir.path("Activity.csv");
};

// Every record lands on a line of its own, after the header in a file that is new or empty
// (moved away or emptied while the recorder runs).
TEST_F(ActivityFileTest, TheHeaderComesFirstInAFileThatIsNewOrEmptyAndEveryRecordStartsALine) {
    const struct {
        const char* name;
        std::optional<std::string> before;  // nothing: no file
        std::string after;
    } cases[] = {
        {"new file", std::nullopt, "ID,PROJECT,TITLE,START_TIME\r\nR\r\n"},
        {"existing empty file", "", "ID,PROJECT,TITLE,START_TIME\r\nR\r\n"},
        {"file with records", "H\r\nA\r\n", "H\r\nA\r\nR\r\n"},
        {"file with LF line ends", "H\nA\n", "H\nA\nR\r\n"},
        {"last record cut off", "H\r\n0,\"-\",\"-\",15.12.2026 2", "H\r\n0,\"-\",\"-\",15.12.2026 2\r\nR\r\n"},
        {"last record cut after its CR", "H\r\nA\r", "H\r\nA\r\r\nR\r\n"},
    };
    // Only a missing or empty file gets the header. LF line ends are left as they are, a cut-off
    // last record is ended with CR LF first, and "A\r" becomes "A\r\r\n".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.before) writeFile(path, *c.before);
        EXPECT_TRUE(appendActivityRecord(path, "R\r\n"));
        EXPECT_EQ(readFile(path), c.after);
    }
    // The start record of a run the record ends goes after the header, and only there.
    std::filesystem::remove(path);
    // The third argument is written after the header only when this call creates the header. The
    // second call finds the file not empty, so "18" is never written.
    EXPECT_TRUE(appendActivityRecord(path, "0\r\n", "17\r\n"));
    EXPECT_TRUE(appendActivityRecord(path, "0\r\n", "18\r\n"));
    EXPECT_EQ(readFile(path), "ID,PROJECT,TITLE,START_TIME\r\n17\r\n0\r\n0\r\n");
}

TEST_F(ActivityFileTest, NewFileIsReadableAndWritableForAllTheUmaskAllows) {
    // With a umask of 0 the file keeps exactly the mode the code asks for, expected to be 0666.
    const mode_t saved = ::umask(0);
    const bool written = bool(appendActivityRecord(path, "R\r\n"));
    ::umask(saved);
    ASSERT_TRUE(written);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666u);
}

TEST_F(ActivityFileTest, FailsWithoutWritingWhereNoFileCanBeOpened) {
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"empty name", ""},
        {"missing folder", dir.path("missing/Activity.csv")},
        {"a folder", dir.getRoot()},
    };
    // An empty name, a missing folder and a directory all give notOpened.
    for (const auto& c : cases)
        EXPECT_EQ(appendActivityRecord(c.path, "R\r\n").outcome, Appended::Outcome::notOpened) << c.name;
}

// A full disk (here the size the system allows the process): a record that does not fit, in
// part or at all, leaves the file as it was and says why; once there is room it goes in whole.
TEST_F(ActivityFileTest, ARecordIsWrittenWholeOrNotAtAll) {
    const std::string stop = "0,\"-\",\"-\",3.7.2001 12:30:00\r\n";
    const std::string before = "H\r\n17,\"A\",\"x\",3.7.2001 8:00:00\r\n";
    const struct {
        const char* name;
        std::string before;
        rlim_t room;  // bytes the file may grow by
    } cases[] = {
        {"part of the record fits", before, 10},
        {"nothing fits", before, 0},
        {"only the header fits", "", 30},
        {"only the line end of a cut record fits", "H\r\n17", 2},
    };
    // For example, the "part of the record fits" case has 32 bytes before and 10 bytes of room, a
    // limit of 42, while the 29-byte stop record would need 61. In the last case even the 2-byte
    // CR LF repair is undone, cutting the file back to 5 bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.before);
        Appended result;
        {
            // The limit lasts only for this block, so the retry at 819 runs without it.
            const FileSizeLimit limit(c.before.size() + c.room);
            result = appendActivityRecord(path, stop);
        }
        EXPECT_EQ(result.outcome, Appended::Outcome::notWritten);
        EXPECT_EQ(whyNotWritten(result.error), "kein Platz auf dem Datentr\xc3\xa4ger");
        EXPECT_EQ(readFile(path), c.before) << "cut back to its length before";
        EXPECT_TRUE(appendActivityRecord(path, stop));
        const std::string after = readFile(path);
        EXPECT_EQ(after.substr(after.size() - stop.size()), stop);
        // Checks the prefix and the suffix separately, because the cut-record case gains a CR LF
        // between them.
        EXPECT_EQ(after.substr(0, c.before.size()), c.before);
    }
    EXPECT_EQ(whyNotWritten(ENOSPC), "kein Platz auf dem Datentr\xc3\xa4ger");
    // Any other error number gives the write-error text with the number in it.
    EXPECT_EQ(whyNotWritten(EIO), "Schreibfehler (Fehlernummer " + std::to_string(EIO) + ")");
}
