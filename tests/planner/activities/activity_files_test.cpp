// The files the planner exchanges about activities, on both backends: the task file for the
// recorder, the import of the recorder's activity file, and the date and time rules beneath
// them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ActivityTestData.h"
#include "mobil/ActivityRecord.h"
#include "mobil/TaskList.h"
#include "planner/activities/ActivityData.h"
#include "planner/activities/ActivityFileImport.h"
#include "planner/activities/TaskFile.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "platform/db/Exception.h"
#include "vok/exceptions.h"

// Leading zeros and spaces around the numbers are optional. Only dots separate the date and only
// colons the time, and the seconds are required. Years are taken as written, so 99 stays year 99.
// Days that do not exist and times past 23:59:59 give no value.
TEST(ActivityTimes, ReadsDayMonthYearTime) {
    struct Case {
        const char* text;
        std::optional<Timestamp> expected;
    } cases[] = {
        {"3.7.2001 8:05:09", at(3, 8, 5, 9)},
        {"03.07.2001 08:05:09", at(3, 8, 5, 9)},
        {" 3. 7. 2001  8: 5: 9", at(3, 8, 5, 9)},
        {"29.2.2000 23:59:59", Timestamp{2000, 2, 29, 23, 59, 59, 0}},
        {"1.1.0099 0:00:00", Timestamp{99, 1, 1, 0, 0, 0, 0}},  // no two-digit expansion
        {"31.4.2001 8:00:00", std::nullopt},
        {"29.2.2001 8:00:00", std::nullopt},
        {"1.13.2001 8:00:00", std::nullopt},
        {"1.7.2001 24:00:00", std::nullopt},
        {"1.7.2001 8:60:00", std::nullopt},
        {"1.7.2001 8:00:60", std::nullopt},
        {"03.07.2001", std::nullopt},  // the date alone
        {"3.7.2001 8:00", std::nullopt},
        {"3/7/2001 8:00:00", std::nullopt},
        {"", std::nullopt},
        {"x.7.2001 8:00:00", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readDayMonthYearTime(c.text), c.expected) << c.text;
}

TEST(ActivityTimes, CalendarArithmetic) {
    // Monday is 1. 1 January 1970, a Thursday, gives 4 and the day before gives 3, so days before
    // 1970 are handled too.
    EXPECT_EQ(weekdayOf(at(2, 0, 0)), 1);  // Monday 2 July 2001
    EXPECT_EQ(weekdayOf(at(1, 0, 0, 0, 1, 1970)), 4);
    EXPECT_EQ(weekdayOf(at(31, 0, 0, 0, 12, 1969)), 3);
    EXPECT_EQ(addDays(at(31, 23, 50), 1), at(1, 23, 50, 0, 8));
    // One day back from 1 March 2000 lands on 29 February, since 2000 is a leap year.
    EXPECT_EQ(addDays(at(1, 8, 0, 0, 3, 2000), -1), Timestamp(2000, 2, 29, 8, 0, 0, 0));
    EXPECT_DOUBLE_EQ(hoursBetween(at(2, 8, 0), at(2, 17, 30)), 9.5);
    // The round trip through milliseconds holds for a moment before 1970, milliseconds included.
    EXPECT_EQ(timestampOfMilliseconds(millisecondsOf(Timestamp{1960, 5, 6, 7, 8, 9, 10})),
              (Timestamp{1960, 5, 6, 7, 8, 9, 10}));
}

class ActivityFilesTest : public MariasActivitiesTest {
protected:
    // Four more tasks for maria and otto. The reopen makes the activity query see them.
    void SetUp() override {
        MariasActivitiesTest::SetUp();
        if (IsSkipped()) return;
        // Task 5 has no project and ends on 1 July, before any other task.
        task({5, 1, 0, "Ohne Projekt", 8, at(1, 0, 0)});
        task({6, 1, 1, "Termin", 0});                             // an appointment: no effort
        task({7, 1, 1, "Regel", 8, at(1, 0, 0), "h", 0, -1, 3});  // made by a rule
        task({8, 2, 1, "Fremd"});
        reopen();
    }

    // Books the recorder file for user 1, then reopens the query so the booked rows are visible;
    // the returned text is the closing report.
    std::string importFile(const std::string& text) {
        std::istringstream in(text);
        const std::string report = importRecordedActivities(in, module_, 1);
        reopen();
        return report;
    }

    // The closing report; reasons are the lines that count the refused records by reason.
    static std::string report(int created, int present, int errors, bool unfinished = false,
                              const std::string& reasons = "") {
        // The text is Windows-1252, with \xe4 as ä; the unfinished line leads when present.
        return std::string(unfinished ? "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n" : "") +
               std::to_string(created) + " T\xe4tigkeiten erzeugt.\n" + std::to_string(present) +
               " T\xe4tigkeiten schon vorhanden.\n" + std::to_string(errors) + " Fehler\n" + reasons;
    }
    static std::string badTimes(int n) {
        return "  davon " + std::to_string(n) +
               ": Zeit nicht lesbar oder au\xdf"
               "erhalb 1.1.1900 bis 31.12.9999\n";
    }
    static std::string foreignTasks(int n) { return "  davon " + std::to_string(n) + ": nicht eine eigene Aufgabe\n"; }

};
ORV_BOTH_BACKENDS(ActivityFilesTest);

TEST_P(ActivityFilesTest, TaskFileListsOpenTasksByEndDateWithTheirBytesUnchanged) {
    exec(
        "update project set name = 'K\xc3\xbc"
        "che' where id = 1");
    // Tasks 6 (no effort), 7 (made by a rule) and otto's 8 are absent. The rest come in order of
    // end date: 5 (1 July), 18 (20 July), 17 (31 July). A task without a project gets an empty
    // project field, and the UTF-8 project name comes out with ü as the single byte \xfc. Each '|'
    // stands for a line end.
    const std::string rows =
        "\"\",\"Ohne Projekt\",\"5\""
        "|"
        "\"Kunde \"\"B\"\"\",\"Pflege, \"\"neu\"\"\",\"18\""
        "|"
        "\"K\xfc"
        "che\",\"Angebot\",\"17\""
        "|";
    for (const char* end : {"\r\n", "\n"}) {
        std::ostringstream out;
        writeTaskList(out, 1, end);
        std::string expected = "\"PROJECT\",\"TITLE\",\"ID\"|" + rows;
        // Each '|' placeholder becomes the line end under test.
        for (std::size_t i; (i = expected.find('|')) != std::string::npos;) expected.replace(i, 1, end);
        EXPECT_EQ(out.str(), expected);
    }
    std::ostringstream none;
    // A user with no tasks still gets the header. Without an explicit line end it is CR LF.
    writeTaskList(none, 99);
    EXPECT_EQ(none.str(), "\"PROJECT\",\"TITLE\",\"ID\"\r\n");
}

TEST_P(ActivityFilesTest, TheRecorderReadsTheTaskFileBackExactly) {
    const char* titles[] = {"Sag \"hallo\" ok",
                            "Pfad C:\\temp\\",
                            "\"quoted\", with comma",
                            "a;b,c",
                            "\\\"",
                            "Gr\xc3\xbc\xc3\x9f"
                            "e \xc3\xa4\xc3\xb6\xc3\xbc"};
    // Only the six tasks made below, ids 101 to 106, are left to list.
    exec("delete from orvella");
    // The expected project name ends in a backslash, so both backends must store the backslash
    // before the closing quote as a character.
    exec(
        "update project set name = 'K\xc3\xbc"
        "che \"1\"; 2, \\' where id = 1");
    int id = 100;
    for (const char* title : titles) task({++id, 1, 1, title});
    std::ostringstream out;
    writeTaskList(out, 1);
    std::istringstream in(out.str());
    TaskEntries entries;
    readTaskList(in, entries);
    std::map<int, std::pair<std::string, std::string>> read;
    // Keyed by id, so the check does not depend on the order of the lines in the file.
    for (const TASK_ENTRY& e : entries) read[e.id] = {e.project.c_str(), e.title.c_str()};
    ASSERT_EQ(read.size(), std::size(titles)) << out.str();
    id = 100;
    for (const char* title : titles) {
        // The recorder gets the titles in Windows-1252, so each is compared with its converted
        // form.
        EXPECT_EQ(read[++id].second, ansiOfUtf8(title).c_str()) << out.str();
        EXPECT_EQ(read[id].first,
                  "K\xfc"
                  "che \"1\"; 2, \\");
    }
}

TEST_P(ActivityFilesTest, RecorderFileImportsOnceAndIsFoundPresentAfterwards) {
    const TASK_ENTRY angebot{17, "Kunde A", "Angebot", "Kunde A - Angebot"};
    const TASK_ENTRY pflege{18, "Kunde \"B\"", "Pflege, \"neu\"", ""};
    // Each start record closes the interval opened before it, and the stop record closes the last.
    // This gives 17 from 8 to 10 and 18 from 10 to 12.
    const std::string file = activityFileHeader() + startRecord(angebot, at(3, 8, 0)) +
                             startRecord(pflege, at(3, 10, 0)) + stopRecord(at(3, 12, 0));
    EXPECT_EQ(importFile(file), report(2, 0, 0));
    const std::vector<std::string> expected = {"17 2001-07-03 08:00:00-10:00:00", "18 2001-07-03 10:00:00-12:00:00"};
    EXPECT_EQ(activities(), expected);
    // Importing the same file again books nothing and reports both intervals as present.
    EXPECT_EQ(importFile(file), report(0, 2, 0));
    EXPECT_EQ(activities(), expected);
}

// A record with ID 0, or with an empty ID, is a stop. A last activity with no stop is booked with
// zero length and marked as unfinished. A last record without its full line end, including one cut
// after its CR, is left for the next import. The header is optional and may use another case and
// semicolons. Dates use the planner's two-digit year window, where 01 becomes 2001 and 99 becomes
// 1999.
TEST_P(ActivityFilesTest, ActivityFileRecords) {
    const char* header = "ID,PROJECT,TITLE,START_TIME\n";
    const std::string stillWritten =
        "1 Zeile noch nicht vollst\xe4ndig; sie wird beim n\xe4"
        "chsten Import gelesen.\n";
    struct Case {
        const char* name;
        std::string body;
        std::string report;
        std::vector<std::string> rows;
    } cases[] = {
        {"LF line ends",
         std::string(header) + "17,\"A\",\"x\",3.7.2001 8:00:00\n0,\"-\",\"-\",3.7.2001 9:30:00\n",
         report(1, 0, 0),
         {"17 2001-07-03 08:00:00-09:30:00"}},
        {"semicolons and header in other case",
         "id;project;title;start_time\r\n17;\"A\";\"x\";03.07.2001 08:00:00\r\n"
         "0;\"-\";\"-\";03.07.2001 09:30:00\r\n",
         report(1, 0, 0),
         {"17 2001-07-03 08:00:00-09:30:00"}},
        {"unfinished last activity",
         std::string(header) + "17,\"A\",\"x\",3.7.2001 8:00:00\n",
         report(1, 0, 0, true),
         {"17 2001-07-03 08:00:00-08:00:00"}},
        {"a day that does not exist",
         std::string(header) + "17,\"A\",\"x\",31.4.2001 8:00:00\n0,\"-\",\"-\",1.5.2001 9:00:00\n",
         report(0, 0, 1, false, badTimes(1)),
         {}},
        {"no header: the first line is a record",
         "17,\"A\",\"x\",3.7.2001 8:00:00\n0,\"-\",\"-\",3.7.2001 9:00:00\n",
         report(1, 0, 0),
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"no header: a stop record first, semicolons",
         "0;\"-\";\"-\";3.7.2001 7:00:00\r\n17;\"A\";\"x\";3.7.2001 8:00:00\r\n0;\"-\";\"-\";3.7.2001 9:00:00\r\n",
         report(1, 0, 1, false, "  davon 1: Stopp ohne vorherigen Start\n"),
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"no header: a first record cut off is counted",
         "17,\"A\",\"x\",3.7.2001 8\r\n18,\"A\",\"x\",3.7.2001 9:00:00\r\n0,\"-\",\"-\",3.7.2001 10:00:00\r\n",
         report(1, 0, 1, false, badTimes(1)),
         {"18 2001-07-03 09:00:00-10:00:00"}},
        {"no header, one record still being written",
         "17,\"A\",\"x\",3.7.2001 8:00",
         report(0, 0, 0) + stillWritten,
         {}},
        {"an end before its start: the clock set back",
         std::string(header) +
             "17,\"A\",\"x\",25.10.2026 2:50:00\n0,\"-\",\"-\",25.10.2026 2:20:00\n"
             "18,\"A\",\"x\",25.10.2026 2:30:00\n17,\"A\",\"x\",25.10.2026 2:10:00\n0,\"-\",\"-\",25.10.2026 4:00:00\n",
         report(1, 0, 2, false, "  davon 2: Endezeit vor Startzeit\n"),
         {"17 2026-10-25 02:10:00-04:00:00"}},
        {"last record without line end: still being written",
         std::string(header) + "17,\"A\",\"x\",3.7.2001 8:00:00\n"
                               "0,\"-\",\"-\",3.7.2001 9:00:00",
         report(1, 0, 0, true) + stillWritten,
         {"17 2001-07-03 08:00:00-08:00:00"}},
        {"CR LF, last record without line end",
         "ID,PROJECT,TITLE,START_TIME\r\n17,\"A\",\"x\",3.7.2001 8:00:00\r\n"
         "0,\"-\",\"-\",3.7.2001 9:00:00\r\n18,\"A\",\"x\",3.7.2001 9:30",
         report(1, 0, 0) + stillWritten,
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"CR LF, last record cut after its CR",
         "ID,PROJECT,TITLE,START_TIME\r\n17,\"A\",\"x\",3.7.2001 8:00:00\r\n"
         "0,\"-\",\"-\",3.7.2001 9:00:00\r",
         report(1, 0, 0, true) + stillWritten,
         {"17 2001-07-03 08:00:00-08:00:00"}},
        {"CR LF, every record with its line end",
         "ID,PROJECT,TITLE,START_TIME\r\n17,\"A\",\"x\",3.7.2001 8:00:00\r\n"
         "0,\"-\",\"-\",3.7.2001 9:00:00\r\n",
         report(1, 0, 0),
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"stop records that close nothing",
         std::string(header) + "0,\"-\",\"-\",3.7.2001 7:00:00\n17,\"A\",\"x\",3.7.2001 8:00:00\n"
                               "0,\"-\",\"-\",3.7.2001 9:00:00\n,\"-\",\"-\",3.7.2001 9:10:00\n",
         report(1, 0, 2, false, "  davon 2: Stopp ohne vorherigen Start\n"),
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"two-digit years in the planner's window",
         std::string(header) +
             "17,\"A\",\"x\",9.1.01 8:00:00\n"
             "18,\"A\",\"x\",9.1.01 9:00:00\n17,\"A\",\"x\",31.12.99 23:00:00\n0,\"-\",\"-\",31.12.99 23:30:00\n",
         report(2, 0, 1, false, "  davon 1: Endezeit vor Startzeit\n"),  // 18: from 2001 back to 1999
         {"17 1999-12-31 23:00:00-23:30:00", "17 2001-01-09 08:00:00-09:00:00"}},
        {"years outside the planner's range, row by row",
         std::string(header) +
             "17,\"A\",\"x\",1.1.1899 8:00:00\n"
             "17,\"A\",\"x\",1.1.1900 8:00:00\n0,\"-\",\"-\",1.1.1900 9:00:00\n17,\"A\",\"x\",1.1.0100 8:00:00\n"
             "0,\"-\",\"-\",1.1.0100 9:00:00\n",
         report(1, 0, 2, false, badTimes(2)),
         {"17 1900-01-01 08:00:00-09:00:00"}},
        {"empty lines hold no record",
         std::string(header) + "\n17,\"A\",\"x\",3.7.2001 8:00:00\n\r\n0,\"-\",\"-\",3.7.2001 9:00:00\n\n",
         report(1, 0, 0),
         {"17 2001-07-03 08:00:00-09:00:00"}},
        {"header only", header, report(0, 0, 0), {}},
        {"empty", "", report(0, 0, 0), {}},
    };
    // Activities are cleared before each case, so rows from one case never count as present in the
    // next.
    for (const auto& c : cases) {
        exec("delete from activities");
        reopen();
        EXPECT_EQ(importFile(c.body), c.report) << c.name;
        EXPECT_EQ(activities(), c.rows) << c.name;
    }
}

// The time of a record with a bad ID still ends the interval before it; the record opens none.
TEST_P(ActivityFilesTest, ActivityFileWithABadIdSkipsThatRecordAndBooksTheRest) {
    const std::string file =
        "ID,PROJECT,TITLE,START_TIME\n17,\"A\",\"x\",3.7.2001 8:00:00\n18,\"A\",\"x\",3.7.2001 9:00:00\n"
        "x1,\"A\",\"x\",3.7.2001 10:00:00\n17,\"A\",\"x\",3.7.2001 11:00:00\n"
        "0,\"-\",\"-\",3.7.2001 11:30:00\n";
    // x1 is not booked, but its 10:00 still ends task 18's interval; the next booking starts with
    // 17 at 11:00.
    EXPECT_EQ(importFile(file), report(3, 0, 1, false, "  davon 1: ID ist keine Zahl\n"));
    EXPECT_EQ(activities(),
              (std::vector<std::string>{"17 2001-07-03 08:00:00-09:00:00", "18 2001-07-03 09:00:00-10:00:00",
                                        "17 2001-07-03 11:00:00-11:30:00"}));
}

TEST_P(ActivityFilesTest, ActivityFileBookingThatFailsStoresNothing) {
    const std::string file =
        "ID,PROJECT,TITLE,START_TIME\n17,\"A\",\"x\",3.7.2001 8:00:00\n18,\"A\",\"x\",3.7.2001 9:00:00\n"
        "0,\"-\",\"-\",3.7.2001 10:00:00\n";
    std::istringstream in(file);
    // The file is read first, so the booking below works on intervals that are already parsed.
    const RecordedActivities read = readRecordedActivities(in);
    {
        ActivityBooking booking(module_, 1, read);
        // The id the first interval would get is taken: its insert fails, and so does the booking.
        activity(module_.getNextActivityId(), 17, at(9, 8, 0), at(9, 9, 0));
        // The booking is destroyed unfinished when the block ends, leaving no row of the file's
        // day.
        EXPECT_ANY_THROW(booking.book(read.intervals, 0));
    }
    for (const std::string& row : activities()) EXPECT_EQ(row.find("2001-07-03"), std::string::npos) << row;
}

TEST_P(ActivityFilesTest, ActivityFileBooksOnlyOnTheUsersOwnTasks) {
    // 8 is otto's task, 99 nobody's; 5 (no project) and 7 (made by a rule) are maria's own.
    const std::string file =
        "ID,PROJECT,TITLE,START_TIME\n"
        "8,\"A\",\"x\",3.7.2001 8:00:00\n99,\"A\",\"x\",3.7.2001 9:00:00\n"
        "17,\"A\",\"x\",3.7.2001 10:00:00\n5,\"A\",\"x\",3.7.2001 11:00:00\n"
        "7,\"A\",\"x\",3.7.2001 12:00:00\n0,\"-\",\"-\",3.7.2001 13:00:00\n8,\"A\",\"x\",3.7.2001 14:00:00\n";
    // The three refused records are 8 at 8:00, 99 at 9:00 and 8 at 14:00. Since the last of them
    // opens nothing, maria's report has no unfinished line.
    EXPECT_EQ(importFile(file), report(3, 0, 3, false, foreignTasks(3)));
    EXPECT_EQ(activities(),
              (std::vector<std::string>{"17 2001-07-03 10:00:00-11:00:00", "5 2001-07-03 11:00:00-12:00:00",
                                        "7 2001-07-03 12:00:00-13:00:00"}));
    // Booked for otto, the same file stores only his task's two intervals.
    std::istringstream again(file);
    // For otto, 99, 17, 5 and 7 are refused. His 8 at 8:00 is booked up to the 9:00 start of 99,
    // and his 8 at 14:00, left open, is booked with zero length, which makes the report show the
    // unfinished line.
    EXPECT_EQ(
        importRecordedActivities(again, module_, 2),
        "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n2 T\xe4tigkeiten erzeugt.\n0 T\xe4tigkeiten schon vorhanden.\n"
        "4 Fehler\n" +
            foreignTasks(4));
    EXPECT_EQ(scalar("select count(*) from activities where task = 8"), "2");
}

TEST_P(ActivityFilesTest, ActivityFileIsBookedWholeAlsoInPieces) {
    std::string file = "ID,PROJECT,TITLE,START_TIME\n";
    // Tasks 18 and 17 take turns minute by minute from 8:00 to 12:59. With the stop at 13:00 this
    // gives 300 one-minute intervals.
    for (int minute = 0; minute < 300; ++minute)
        file += std::to_string(minute % 2 ? 17 : 18) + ",\"A\",\"x\",3.7.2001 " + std::to_string(8 + minute / 60) +
                ':' + std::to_string(minute % 60) + ":00\n";
    file += "0,\"-\",\"-\",3.7.2001 13:00:00\n";
    std::istringstream in(file);
    const RecordedActivities read = readRecordedActivities(in);
    ASSERT_EQ(read.intervals.size(), 300u);
    ActivityBooking booking(module_, 1, read);
    int pieces = 0;
    for (std::size_t next = 0; next < read.intervals.size(); ++pieces) {
        // With a time budget of zero, book stops early and returns the index of the first interval
        // it has not booked yet; the next call goes on from there.
        const std::size_t reached = booking.book(read.intervals, next, std::chrono::milliseconds(0));
        ASSERT_GT(reached, next) << "every piece books something";
        next = reached;
    }
    EXPECT_GT(pieces, 1);
    // finish reports on the whole file once every piece is booked.
    EXPECT_EQ(booking.finish(read), report(300, 0, 0));
    EXPECT_EQ(scalar("select count(*) from activities"), "300");

    // The same file at once: all present.
    std::istringstream again(file);
    EXPECT_EQ(importRecordedActivities(again, module_, 1), report(0, 300, 0));
}

// A moment as the recorder writes it: "day.month.year hour:minute:second".
static std::string recorderTime(long long ms) {
    // No leading zeros, as in the recorder's own files.
    const Timestamp t = timestampOfMilliseconds(ms);
    return std::to_string(t.day) + '.' + std::to_string(t.month) + '.' + std::to_string(t.year) + ' ' +
           std::to_string(t.hour) + ':' + std::to_string(t.minute) + ':' + std::to_string(t.second);
}

// Stored intervals are looked up page by page over the upload's span: none is missed where
// pages meet, nor among more rows of one start than a page holds.
TEST_P(ActivityFilesTest, ActivityFileFindsStoredIntervalsOverManyPages) {
    constexpr int page = ActivityBooking::storedRowsPerPage;
    const long long base = millisecondsOf(at(3, 8, 0));
    const int spread = 2 * page + 300;                    // one a minute, each 30 seconds long
    // page + 5 stored rows start at tie and differ only in their ends, each 1 s longer than the
    // one before.
    const long long tie = base + 1000 * 60000LL + 30000;  // page + 5 rows start here, 1 to page + 5 s long
    {
        auto insert = query({"insert into activities (id, task, starttime, endtime) values (:id, 17, :s, :e)"});
        auto row = [&](int id, long long start, long long end) {
            insert->ParamByName("id").AsInteger(id);
            insert->ParamByName("s").AsTimestamp(timestampOfMilliseconds(start));
            insert->ParamByName("e").AsTimestamp(timestampOfMilliseconds(end));
            insert->ExecSQL();
        };
        TDatabase& db = Session().findDatabase("OrvellarDB");
        // All stored rows are inserted in one transaction and committed before the upload is read.
        db.StartTransaction();
        for (int i = 0; i < spread; ++i) row(i + 1, base + i * 60000LL, base + i * 60000LL + 30000);
        for (int k = 1; k <= page + 5; ++k) row(spread + k, tie, tie + k * 1000LL);
        db.Commit();
    }
    std::string file = "ID,PROJECT,TITLE,START_TIME\n";
    auto interval = [&](long long start, long long end) {
        file += "17,\"A\",\"x\"," + recorderTime(start) + "\n0,\"-\",\"-\"," + recorderTime(end) + "\n";
    };
    std::vector<int> stored;  // every 97th of the spread ones, and the last
    for (int i = 0; i < spread; i += 97) stored.push_back(i);
    stored.push_back(spread - 1);
    for (int i : stored) interval(base + i * 60000LL, base + i * 60000LL + 30000);
    // The two tie intervals matching the first and last of those rows are also present. The two
    // that match nothing are booked as created.
    int present = static_cast<int>(stored.size());
    interval(tie, tie + 1000);                 // the first of one start
    interval(tie, tie + (page + 5) * 1000LL);  // the last of them, past a page
    interval(tie, tie + (page + 6) * 1000LL);  // not stored
    interval(base + 1000, base + 31000);       // not stored
    present += 2;

    std::istringstream in(file);
    const RecordedActivities read = readRecordedActivities(in);
    ActivityBooking booking(module_, 1, read);
    int steps = 1;
    while (!booking.findStored(std::chrono::milliseconds(0))) ++steps;
    EXPECT_GE(steps, 2) << "read in pieces";
    booking.book(read.intervals, 0);
    EXPECT_EQ(booking.finish(read), report(2, present, 0));
    // Everything stored before, plus the two intervals created.
    EXPECT_EQ(scalar("select count(*) from activities"), std::to_string(spread + page + 5 + 2));
}

// An upload spread over a crowded history reads the rows at its own starts, not the history
// between them; stored ones are found wherever they lie.
TEST_P(ActivityFilesTest, AnUploadSpreadOverACrowdedHistoryReadsOnlyRowsAtItsStarts) {
    constexpr int history = 5 * ActivityBooking::storedRowsPerPage;
    const long long base = millisecondsOf(at(3, 8, 0));
    {
        auto insert = query({"insert into activities (id, task, starttime, endtime) values (:id, 17, :s, :e)"});
        TDatabase& db = Session().findDatabase("OrvellarDB");
        db.StartTransaction();
        for (int i = 0; i < history; ++i) {
            insert->ParamByName("id").AsInteger(i + 1);
            insert->ParamByName("s").AsTimestamp(timestampOfMilliseconds(base + i * 60000LL));
            insert->ParamByName("e").AsTimestamp(timestampOfMilliseconds(base + i * 60000LL + 30000));
            insert->ExecSQL();
        }
        db.Commit();
    }
    std::string file = "ID,PROJECT,TITLE,START_TIME\n";
    auto interval = [&](long long start, long long end) {
        file += "17,\"A\",\"x\"," + recorderTime(start) + "\n0,\"-\",\"-\"," + recorderTime(end) + "\n";
    };
    // From the first stored row to the last, every 1,001st: in turns as stored and 10 s longer.
    std::vector<int> picked;
    for (int i = 0; i < history; i += 1001) picked.push_back(i);
    picked.push_back(history - 1);
    int present = 0, created = 0;
    // Even positions repeat a stored row exactly and count as present. Odd ones are 10 s longer,
    // so they match nothing and are created.
    for (std::size_t n = 0; n < picked.size(); ++n) {
        const long long start = base + picked[n] * 60000LL;
        interval(start, start + 30000 + (n % 2 ? 10000 : 0));
        ++(n % 2 ? created : present);
    }
    EXPECT_EQ(importFile(file), report(created, present, 0));
    TDatabase& db = Session().findDatabase("OrvellarDB");
    // Again, now all stored: at most a page of the span and the rows at the upload's starts.
    const std::uint64_t again = db.RowsRead();
    std::istringstream same(file);
    const RecordedActivities read = readRecordedActivities(same);
    ActivityBooking booking(module_, 1, read);
    while (!booking.findStored(std::chrono::milliseconds(0))) {
    }
    // The history holds five pages of rows, but the lookup may read less than one page plus 100
    // rows.
    EXPECT_LT(db.RowsRead() - again, static_cast<std::uint64_t>(ActivityBooking::storedRowsPerPage + 100))
        << "rows read of a history of " << history;
    booking.book(read.intervals, 0);
    // After the first import, every picked interval is stored, so all of them are present.
    EXPECT_EQ(booking.finish(read), report(0, present + created, 0));
}

TEST_P(ActivityFilesTest, ActivityFileBookingLeftUnfinishedStoresNothing) {
    std::istringstream in(
        "ID,PROJECT,TITLE,START_TIME\n17,\"A\",\"x\",3.7.2001 8:00:00\n0,\"-\",\"-\",3.7.2001 9:00:00\n");
    const RecordedActivities read = readRecordedActivities(in);
    {
        ActivityBooking booking(module_, 1, read);
        // One interval is booked and 1, the next index, is returned, but finish is never called
        // before the booking is destroyed.
        EXPECT_EQ(booking.book(read.intervals, 0), 1u);
    }
    EXPECT_TRUE(activities().empty()) << "one transaction: a booking that never finished is rolled back";
}
