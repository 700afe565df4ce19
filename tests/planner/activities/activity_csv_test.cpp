// The activity CSV on both backends: the lines the export writes, and what the import makes of
// them and of files other programs wrote: encodings, blank and short lines, quotes, separators
// and line breaks inside texts, refused lines named by number, one transaction that a cancel
// leaves empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "ActivityTestData.h"
#include "planner/activities/ActivityCsv.h"
#include "planner/activities/ActivityData.h"
#include "planner/core/Dataunit.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/vok/TemporaryDirectory.h"

namespace {

// Goes on to the end.
bool never(std::int64_t, std::int64_t) { return true; }

class ActivityCsvTest : public MariasActivitiesTest {
protected:
    // The reopen lets rows inserted through activity() reach the export.
    std::string exported() {
        reopen();
        std::ostringstream out;
        writeActivityCsv(out, *data_);
        return out.str();
    }
    // The query is re-pointed at userId before each import. A fresh import_ is made each time, and
    // it stays alive so a test can read its duplicates and ambiguities texts afterwards. The
    // function returns what run reports, which the cancel test checks.
    bool importCsv(const std::string& text, int userId, const std::string& summary,
                   const ImportProgress& progress = never) {
        std::istringstream in(text);
        data_->ActivityQuery.Close();
        data_->ActivityQuery.ParamByName("theUser").AsInteger(userId);
        data_->ActivityQuery.Open();
        import_ = std::make_unique<ActivityCsvImport>(*data_, module_, userId);
        const bool stored = import_->run(in, progress);
        EXPECT_EQ(import_->summary(), summary);
        return stored;
    }
    // Builds the three summary lines that every import report starts with.
    static std::string counts(int imported, int rejected, int created) {
        return std::to_string(imported) + " Zeile(n) importiert,\n" + std::to_string(rejected) +
               " Zeile(n) abgewiesen,\n" + std::to_string(created) + " Aufgabe(n) erzeugt.\n";
    }
    // "title|project" of the user's tasks with a project, by id.
    std::vector<std::string> tasks(int userId) {
        // The join with project leaves out tasks that have no project.
        auto q = query({"select s.title, p.name from orvella s, project p where s.project = p.id and s.userid = :u "
                        "order by s.id"});
        q->ParamByName("u").AsInteger(userId);
        std::vector<std::string> out;
        for (q->Open(); !q->Eof(); q->Next()) out.push_back(q->Fields(0).AsUtf8() + "|" + q->Fields(1).AsUtf8());
        return out;
    }

    ScriptedSeam seam_;
    // over_ is declared after seam_, so it is built while seam_ already exists and destroyed
    // before it.
    SeamOverride over_{seam_};
    std::unique_ptr<ActivityCsvImport> import_;
};
ORV_BOTH_BACKENDS(ActivityCsvTest);

TEST_P(ActivityCsvTest, ExportWritesOneLinePerActivityLatestFirstWithQuotesDoubled) {
    // Activity 2 starts at midnight, which the export writes as the date alone. It is newer, so it
    // comes first.
    activity(1, 17, at(3, 8, 0), at(3, 10, 0));
    activity(2, 18, at(4, 0, 0), at(4, 9, 5, 7));
    EXPECT_EQ(exported(),
              "04.07.2001,04.07.2001 09:05:07,\"Pflege, \"\"neu\"\"\",\"Kunde \"\"B\"\"\"\r\n"
              "03.07.2001 08:00:00,03.07.2001 10:00:00,\"Angebot\",\"Kunde A\"\r\n");
    ActivityRow empty;
    // A default ActivityRow still gives four fields: two empty times and two empty quoted texts.
    EXPECT_EQ(activityCsvLine(empty), ",,\"\",\"\"\r\n");
}

TEST_P(ActivityCsvTest, ExportedFileIsRecognisedLineByLine) {
    activity(1, 17, at(3, 8, 0), at(3, 10, 0));
    activity(2, 17, at(4, 8, 0), at(4, 9, 0));
    // Maria's own export read back into her list: both lines are already stored, so both are
    // refused and listed by line number as duplicates.
    importCsv(exported(), 1, counts(0, 2, 0));
    EXPECT_EQ(import_->duplicates, "1: T\xe4tigkeit schon gefunden\n2: T\xe4tigkeit schon gefunden\n");
    EXPECT_EQ(activities().size(), 2u);

    // The same times written without leading zeros are not recognised.
    importCsv("3.7.2001 8:00:00,3.7.2001 10:00:00,\"Angebot\",\"Kunde A\"\r\n", 1, counts(1, 0, 0));
}

TEST_P(ActivityCsvTest, AnyTitleAndProjectNameComeBackThroughExportAndImport) {
    seam_.setNow(at(9, 12, 0));
    const char* texts[][2] = {
        {"Neu \"zitiert\"", "Kunde \"C\""},
        {"Sag \"Hallo\"", "Komma, Semikolon; beides"},
        {"Zeile 1\nZeile 2", "Projekt\nzweizeilig"},
        {"Windows 1\r\nWindows 2", "Mac 1\rMac 2"},
        {"Ende\r", "\r\nAnfang"},
        {"Pfad C:\\Temp\\", "\"\""},
        {"\"", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac"},
    };
    // Each text pair gets the same id, from 100 up, for its project, task and activity. The
    // activity falls on day id - 95, so on 5 to 11 July.
    int id = 100;
    for (const auto& t : texts) {
        project(id, t[1]);
        task({id, 1, id, t[0]});
        activity(id, id, at(id - 95, 8, 0), at(id - 95, 9, 0));
        ++id;
    }
    // tasks(1) lists tasks by id, so tasks 17 and 18 of the fixture come first; skipping two
    // entries leaves only the seven made here.
    const std::vector<std::string> before = tasks(1);
    const std::string file = exported();
    // Into otto's empty list: every task is made again from the file's texts alone.
    importCsv(file, 2, counts(7, 0, 7));
    std::vector<std::string> made = tasks(2), wanted(before.begin() + 2, before.end());
    std::sort(made.begin(), made.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(made, wanted);
    // Into maria's own list: every line is found as it stands.
    importCsv(file, 1, counts(0, 7, 0));

    // Python's csv module reads the same texts from the file.
    const std::string path = dir_ + "/export.csv", out = dir_ + "/python.txt";
    writeFile(path, file);
    // Python reads the file as cp1252 and prints the title and project joined by '|'. It
    // re-encodes them as UTF-8, so the output matches the UTF-8 source texts only if the export
    // wrote "Grüße €" in Windows-1252. The check needs /usr/bin/python3.
    const std::string command =
        "/usr/bin/python3 -c \"import csv,sys\n"
        "for r in csv.reader(open(sys.argv[1], encoding='cp1252', newline='')):"
        " sys.stdout.buffer.write(('|'.join(r[2:]) + '#').encode('utf-8'))\" " +
        path + " > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string expected;
    // Counted backwards because the export writes the latest activity first, and day 11 belongs to
    // the last pair.
    for (int i = 6; i >= 0; --i) expected += std::string(texts[i][0]) + "|" + texts[i][1] + "#";
    EXPECT_EQ(readFile(out), expected);
}

TEST_P(ActivityCsvTest, UnknownTaskAndProjectAreCreatedOnce) {
    seam_.setNow(at(9, 12, 0));
    // The first line creates project Kunde Z and task Neu, and the second finds them, so the
    // summary shows one task created for two lines.
    importCsv(
        "03.07.2001 08:00:00,03.07.2001 10:00:00,\"Neu\",\"Kunde Z\"\r\n"
        "04.07.2001 08:00:00,04.07.2001 10:00:00,\"Neu\",\"Kunde Z\"\r\n",
        2, counts(2, 0, 1));
    EXPECT_EQ(scalar("select count(*) from project where name = 'Kunde Z'"), "1");
    // A task made by the import has an estimated effort of 1.
    EXPECT_EQ(scalar("select count(*) from orvella where title = 'Neu' and userid = 2 and esteffort = 1"), "1");
    EXPECT_EQ(scalar("select count(*) from activities a, orvella s where a.task = s.id and s.title = 'Neu'"), "2");
}

TEST_P(ActivityCsvTest, TitlesAndProjectsLongerThanTheirColumnsAreCutAndFoundAgain) {
    seam_.setNow(at(9, 12, 0));
    const std::string title = std::string(63, 'T') + "\xe4" + "berlang";  // Windows-1252, 71 characters
    const std::string project = std::string(70, 'P');
    const std::string line = ",\"" + title + "\",\"" + project + "\"\r\n";
    // Both the 71-character title and the 70-character project are cut to 64 characters: 63 Ts
    // plus the ä, and 64 Ps. The second line finds the cut task again, so only one task is made.
    importCsv("03.07.2001 08:00:00,03.07.2001 10:00:00" + line + "04.07.2001 08:00:00,04.07.2001 10:00:00" + line, 2,
              counts(2, 0, 1));
    // The expected "ä" is written in the source as UTF-8, which is how the database returns the
    // stored text.
    EXPECT_EQ(scalar("select p.name || '/' || s.title from orvella s, project p where s.project = p.id and "
                     "s.userid = 2 and p.name like 'PPP%'"),
              std::string(64, 'P') + "/" + std::string(63, 'T') + "ä");
    EXPECT_EQ(activities().size(), 2u);
}

TEST_P(ActivityCsvTest, AProjectNamedInAnotherCaseGetsOneTaskForAllItsLines) {
    seam_.setNow(at(9, 12, 0));
    // "kunde a" matches project 1, "Kunde A", so no new project appears; the task Neu is made
    // once, in that project.
    importCsv(
        "03.07.2001 08:00:00,03.07.2001 10:00:00,\"Neu\",\"kunde a\"\r\n"
        "04.07.2001 08:00:00,04.07.2001 10:00:00,\"Neu\",\"kunde a\"\r\n",
        1, counts(2, 0, 1));
    EXPECT_EQ(scalar("select count(*) from orvella where title = 'Neu' and project = 1"), "1")
        << "in the project of that name in any case";
    EXPECT_EQ(activities().size(), 2u);
}

TEST_P(ActivityCsvTest, TwoTasksOfOneTitleAreAmbiguous) {
    // A second task Angebot in the same project makes the title match two tasks, so the line is
    // refused and nothing is booked.
    task({30, 1, 1, "Angebot"});
    importCsv("03.07.2001 08:00:00,03.07.2001 10:00:00,\"Angebot\",\"Kunde A\"\r\n", 1, counts(0, 1, 0));
    EXPECT_EQ(import_->ambiguities, "1: 2 Aufgaben gefunden\n");
    EXPECT_TRUE(activities().empty());
}

TEST_P(ActivityCsvTest, UTF8IsReadAsUTF8AndEverythingElseAsWindows1252) {
    seam_.setNow(at(9, 12, 0));
    const std::string line = "03.07.2001 08:00:00,03.07.2001 10:00:00,\"Angebot\",\"Kunde @\"\r\n";
    // Replaces the @ placeholder with the project name spelled in one encoding.
    auto spelled = [&](const std::string& mueller) {
        std::string s = line;
        return s.replace(s.find('@'), 1, mueller);
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Windows-1252", spelled("M\xfcller")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + spelled("M\xc3\xbcller")},
        {"UTF-8 as python's csv writes it", spelled("M\xc3\xbcller")},
    };
    int made = 1;  // the task is made by the first file, and found by the others
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the activities keeps each file's line from being refused as a duplicate of the
        // previous round's.
        exec("delete from activities");
        importCsv(c.bytes, 1, counts(1, 0, made));
        made = 0;
        EXPECT_EQ(scalar("select count(*) from project where name = 'Kunde M\xc3\xbcller'"), "1")
            << "one project, whatever the file's encoding";
        // Kunde A, Kunde "B" and the one Müller project, so no encoding added a second spelling.
        EXPECT_EQ(scalar("select count(*) from project"), "3");
    }
}

TEST_P(ActivityCsvTest, BlankLinesAreSkippedAndRefusedLinesAreNamedWhileTheRestIsRead) {
    const std::string tail = ",\"Angebot\",\"Kunde A\"\r\n";
    importCsv("03.07.2001 08:00:00,03.07.2001 10:00:00" + tail +    // 1
                  "\r\n" +                                          // 2: blank
                  "04.07.2001 08:00:00,04.07.2001 10:00:00,\"Angebot\"\r\n" +  // 3: three fields
                  "05.07.2001 08:00:00,05.07.2001 10:00:00,\"\",\"Kunde A\"\r\n" +  // 4: no title
                  "\n" +                                            // 5: blank
                  "06.07.2001 09:00:00,06.07.2001 08:00:00" + tail +  // 6: ends before it starts
                  "07.07.2001 08:00:00,07.07.2001 10:00:00" + tail,  // 7
              1,
              counts(2, 3, 0) +
                  "2 Zeile(n) ohne alle vier Felder abgewiesen.\n"
                  "1 Zeile(n) mit dem Ende vor dem Beginn abgewiesen.\n"
                  "Zeile 3 „Angebot“: unvollständige Zeile\n"
                  "Zeile 4 „“: unvollständige Zeile\n"
                  "Zeile 6 „Angebot“: Ende vor Beginn\n");
    EXPECT_EQ(activities(), (std::vector<std::string>{"17 2001-07-03 08:00:00-10:00:00",
                                                      "17 2001-07-07 08:00:00-10:00:00"}));
}

TEST_P(ActivityCsvTest, TheLastLineIsReadWithOrWithoutItsLineEnd) {
    int day = 6;
    // Four files, on days 6 to 9: CR LF or LF, each with and without a break after the last line.
    for (const std::string end : {"\r\n", "\n"}) {
        for (const bool finalBreak : {true, false}) {
            SCOPED_TRACE((end == "\n" ? "LF" : "CR LF") + std::string(finalBreak ? ", final break" : ", none"));
            const std::string first = "0" + std::to_string(day) + ".07.2001 08:00:00,0" + std::to_string(day) +
                                      ".07.2001 10:00:00,\"Angebot\",\"Kunde A\"";
            const std::string last = "0" + std::to_string(day) + ".07.2001 11:00:00,0" + std::to_string(day) +
                                     ".07.2001 12:00:00,\"Angebot\",\"Kunde A\"";
            importCsv(first + end + last + (finalBreak ? end : ""), 1, counts(2, 0, 0));
            ++day;
        }
    }
    EXPECT_EQ(activities().size(), 8u);
    // A last line read without its line end must keep its full end time, so no activity may have
    // zero length.
    EXPECT_EQ(scalar("select count(*) from activities where endtime = starttime"), "0") << "no time cut short";
}

TEST_P(ActivityCsvTest, TimesFollowThePlannersDateRuleAndRefusedLinesAreCountedByReason) {
    const std::string tail = ",\"Angebot\",\"Kunde A\"\r\n";
    importCsv("01.01.1800 08:00:00,01.01.1800 10:00:00" + tail +      // before the planner's dates
                  "31.12.1899 08:00:00,31.12.1899 10:00:00" + tail +  // the last day before them
                  "9.1.01 08:00:00,9.1.01 10:00:00" + tail +          // two-digit year: 2001
                  "31.4.2001 08:00:00,01.05.2001 10:00:00" + tail +   // no such day
                  "03.07.2001 08:00:00,03.07.2001 8 Uhr" + tail +     // no time
                  "01.01.1900,01.01.1900 10:00:00" + tail +           // the first day, at midnight
                  "04.07.2001,05.07.2001" + tail +                    // midnight as the export writes it
                  "05.07.2001 08:00:00,01.01.10000 10:00:00" + tail,  // beyond year 9999
              1,
              counts(3, 5, 0) +
                  "3 Zeile(n) ohne gültiges Datum abgewiesen.\n"
                  "2 Zeile(n) mit einem Datum außerhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 "
                  "abgewiesen.\n"
                  "Zeile 1 „Angebot“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
                  "Zeile 2 „Angebot“: Datum außerhalb 1.1.1900 bis 31.12.9999\n"
                  "Zeile 4 „Angebot“: kein gültiges Datum\n"
                  "Zeile 5 „Angebot“: kein gültiges Datum\n"
                  "Zeile 8 „Angebot“: kein gültiges Datum\n");
    EXPECT_EQ(activities(),
              (std::vector<std::string>{"17 1900-01-01 00:00:00-10:00:00", "17 2001-01-09 08:00:00-10:00:00",
                                        "17 2001-07-04 00:00:00-00:00:00"}));
    // The export's own lines, midnight among them, are found again.
    importCsv(exported(), 1, counts(0, 3, 0));
}

TEST_P(ActivityCsvTest, ACancelledImportStoresNothingNotEvenTheTasksItMade) {
    std::string file;
    // 50 lines, 08:00 to 08:49, all for one new task in one new project.
    for (int i = 0; i < 50; ++i)
        file += "03.07.2001 08:" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                ":00,03.07.2001 09:00:00,\"Neu\",\"Kunde Z\"\r\n";
    std::int64_t lastDone = -1, lastTotal = 0;
    int steps = 0;
    // The callback returns true for its first 25 calls and false on the 26th. The summary still
    // reports 25 lines and one task, yet run returns false and the checks after it find none of
    // them stored.
    EXPECT_FALSE(importCsv(file, 1, counts(25, 0, 1), [&](std::int64_t done, std::int64_t total) {
        EXPECT_GT(done, lastDone) << "progress goes forward";
        lastDone = done;
        lastTotal = total;
        return ++steps <= 25;
    }));
    // The total passed to the callback is the size of the input in bytes.
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(file.size()));
    EXPECT_TRUE(activities().empty());
    EXPECT_EQ(scalar("select count(*) from project where name = 'Kunde Z'"), "0");
    EXPECT_EQ(scalar("select count(*) from orvella where title = 'Neu'"), "0");

    // After the cancel the project and task are made again, which shows that the cancel rolled
    // them back too.
    EXPECT_TRUE(importCsv(file, 1, counts(50, 0, 1)));
    EXPECT_EQ(activities().size(), 50u);
}

}  // namespace
