#include "mobil/ActivityRecord.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "mobil/ActivityFile.h"
#include "vok/ArrayOfStrings.h"
#include "vok/csv.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

TASK_ENTRY task(int id, const char* project, const char* title) {
    TASK_ENTRY entry;
    entry.id = id;
    entry.project = project;
    entry.title = title;
    return entry;
}

}  // namespace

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

class ActivityFileTest : public ::testing::Test {
protected:
    TemporaryDirectory dir;
    const std::string path = dir.path("Activity.csv");
};

TEST_F(ActivityFileTest, HeaderOnlyWhenTheFileIsEmptyAndAHeaderIsDue) {
    const struct {
        const char* name;
        bool exists;
        std::string before;
        bool withHeader;
        std::string after;
    } cases[] = {
        {"new file", false, "", true, "ID,PROJECT,TITLE,START_TIME\r\nR\r\n"},
        {"existing empty file", true, "", true, "ID,PROJECT,TITLE,START_TIME\r\nR\r\n"},
        {"file with records", true, "H\r\nA\r\n", true, "H\r\nA\r\nR\r\n"},
        {"no header wanted", false, "", false, "R\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.exists) writeFile(path, c.before);
        EXPECT_TRUE(appendActivityRecord(path, "R\r\n", c.withHeader));
        EXPECT_EQ(readFile(path), c.after);
    }
}

TEST_F(ActivityFileTest, NewFileIsReadableAndWritableForAllTheUmaskAllows) {
    const mode_t saved = ::umask(0);
    const bool written = appendActivityRecord(path, "R\r\n", true);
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
    for (const auto& c : cases) EXPECT_FALSE(appendActivityRecord(c.path, "R\r\n", true)) << c.name;
}

TEST_F(ActivityFileTest, AFailedWriteIsReported) {
    writeFile(path, "H\r\n");
    const FileSizeLimit limit(4);
    EXPECT_FALSE(appendActivityRecord(path, "0,\"-\",\"-\",3.7.2001 12:30:00\r\n", true));
}
