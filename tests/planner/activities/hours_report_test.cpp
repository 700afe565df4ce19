// The hours report for a fixture month on both backends, its rounding, the transfer into the
// tasks' actual effort, and the export dialog that chooses project, period, file and rounding.
#include <gtest/gtest.h>

#include <QDialog>
#include <sstream>

#include "ActivityTestData.h"
#include "planner/activities/ExportPeriod.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/activities/HoursReport.h"
#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "platform/app/QtText.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/settings/OrvellarKey.h"
#include "platform/settings/TRegistry.h"
#include "platform/app/SystemInfo.h"
#include "tests/platform/Screenshots.h"
#include "vok/exceptions.h"

// Each case gives a time, a grid in minutes, and the expected results of rounding the start down
// and the end up to that grid. For example, 08:07:30 on a 15-minute grid starts at 08:00 and ends
// at 08:15. 09:45:00 already lies on the grid, so it stays unchanged both ways. 23:50:20 ends at
// 00:00 on the next day, and 31st 23:59:01 on a 60-minute grid ends on the 1st of month 8.
TEST(HoursReportRounding, StartsGoDownAndEndsGoUp) {
    struct Case {
        Timestamp time;
        int minutes;
        Timestamp start, end;
    } cases[] = {
        {at(2, 8, 7, 30), 15, at(2, 8, 0), at(2, 8, 15)},
        {at(2, 9, 52, 10), 15, at(2, 9, 45), at(2, 10, 0)},
        {at(2, 8, 7, 30), 1, at(2, 8, 7), at(2, 8, 8)},
        {at(2, 9, 52, 10), 1, at(2, 9, 52), at(2, 9, 53)},
        {at(2, 9, 45, 0), 15, at(2, 9, 45), at(2, 9, 45)},
        {at(2, 23, 50, 20), 15, at(2, 23, 45), at(3, 0, 0)},
        {at(31, 23, 59, 1), 60, at(31, 23, 0), at(1, 0, 0, 0, 8)},
        {at(2, 9, 5, 0), 30, at(2, 9, 0), at(2, 9, 30)},
    };
    // The failure message streams the time and the grid, so a failing case can be told apart from
    // the others in the table.
    for (const auto& c : cases) {
        EXPECT_EQ(roundedStart(c.time, c.minutes), c.start) << formatTimestamp(c.time) << " / " << c.minutes;
        EXPECT_EQ(roundedEnd(c.time, c.minutes), c.end) << formatTimestamp(c.time) << " / " << c.minutes;
    }
}

// Report numbers use a decimal comma and two places: 1234.567 becomes 1234,57. -0.001 rounds to
// zero and loses its sign, while -12.25 keeps its sign.
TEST(HoursReportFormat, NumbersAndTaskLists) {
    EXPECT_EQ(reportNumber(8.5), "8,50");
    EXPECT_EQ(reportNumber(1234.567), "1234,57");
    EXPECT_EQ(reportNumber(-0.001), "0,00");
    EXPECT_EQ(reportNumber(-12.25), "-12,25");
    // Adding the same task twice sums its hours, so Pflege shows 4 + 0.5 = 4,50. Tasks are listed
    // in order of first addition and joined with "; ".
    OneDay day;
    day.tasks.add("Angebot", 4);
    day.tasks.add("Pflege", 4);
    day.tasks.add("Pflege", 0.5);
    std::ostringstream out;
    writeTaskHoursList(out, day);
    EXPECT_EQ(out.str(), "Angebot (4,00 h); Pflege (4,50 h)");
}

// The file name joins the project, the year, a space and the two-digit month, with no separator
// between the project and the year. monthRange returns the first and the last day of the month at
// midnight, so February has 29 days in 2000 and 28 in 2001. A call to at without a month or year
// falls in July 2001, as the first case shows.
TEST(ExportPeriod, FileNameAndMonthRange) {
    EXPECT_EQ(reportFileName("Kunde A", 2001, 7), "Kunde A2001 07.csv");
    EXPECT_EQ(reportFileName("Alle", 2024, 12), "Alle2024 12.csv");
    struct Case {
        int year, month;
        Timestamp first, last;
    } cases[] = {
        {2001, 7, at(1, 0, 0), at(31, 0, 0)},
        {2000, 2, {2000, 2, 1, 0, 0, 0, 0}, {2000, 2, 29, 0, 0, 0, 0}},
        {2001, 2, {2001, 2, 1, 0, 0, 0, 0}, {2001, 2, 28, 0, 0, 0, 0}},
        {2001, 12, {2001, 12, 1, 0, 0, 0, 0}, {2001, 12, 31, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(monthRange(c.year, c.month), std::make_pair(c.first, c.last)) << c.month;
}

// The fixture holds one user, two projects, three tasks and five activities. Its report expects
// Angebot at 8 h with 2 h already booked and 50% done, and Pflege at 2 in unit "d", which the
// analysis shows as 16,00 h.
class HoursReportTest : public ActivityDbTest {
protected:
    void SetUp() override {
        ActivityDbTest::SetUp();
        if (IsSkipped()) return;
        user(1, "maria");
        project(1, "Kunde A");
        project(2, "Kunde B");
        task({17, 1, 1, "Angebot", 8, at(31, 0, 0), "h", 2, 50});
        task({18, 1, 1, "Pflege", 2, at(31, 0, 0), "d"});
        task({19, 1, 2, "Wartung", 4});
        // Activity 1 lies in June, outside the July period. Activity 4 is already marked as
        // transferred, and activity 5 belongs to the task of the second project.
        activity(1, 17, at(30, 10, 0, 0, 6), at(30, 11, 0, 0, 6));
        activity(2, 17, at(2, 8, 0), at(2, 12, 0));
        activity(3, 18, at(2, 13, 0), at(2, 17, 0));
        activity(4, 17, at(3, 9, 0), at(3, 10, 0), "X");
        activity(5, 19, at(4, 8, 0), at(4, 9, 0));
    }

    // Each call opens the query for user 1 again, so every report sees rows that a test changed or
    // added before it.
    std::vector<ActivityRow> rows() {
        ActivityData data(module_);
        data.ActivityQuery.ParamByName("theUser").AsInteger(1);
        data.ActivityQuery.Open();
        return data.listedActivities();
    }

    // The options fix the month header to "Juli 2001". A rounding of 0 leaves the times as stored.
    // The period runs from `from` up to, but not including, `to`, so at(1, 0, 0, 0, 8) ends July.
    std::string report(const char* project, const Timestamp& from, const Timestamp& to, int rounding = 0,
                       bool transfer = false) {
        HoursReportOptions options;
        options.userId = 1;
        options.rounding = rounding;
        options.transfer = transfer;
        options.monthName = "Juli";
        options.year = 2001;
        std::ostringstream out;
        HoursReport(rows(), options).write(out, project, from, to);
        return out.str();
    }

    // Every line ends with CRLF, including the last one, and an empty entry gives an empty line.
    static std::string lines(std::initializer_list<const char*> text) {
        std::string out;
        for (const char* line : text) out += std::string(line) + "\r\n";
        return out;
    }

    // This explanation block closes each report; the tests below look for it at the very end of
    // the text.
    static std::string legend() {
        return lines({"\"Soll\";\"Gesch\xe4tzter Gesamtaufwand f\xfcr Aufgabe (oder genehmigtes Budget) (h)\"",
                      "\"Ist\";\"Tats\xe4"
                      "chlicher Aufwand f\xfcr Aufgabe bisher (h)\"",
                      "\"Diff\";\"Differenz (oder noch freies Budget) (h)\"", "\"Frei\";\"Anteil noch frei (%)\"",
                      "\"Monat\";\"Tats\xe4"
                      "chlicher Aufwand f\xfcr Aufgabe in diesem Monat (h)\"",
                      "\"Grad\";\"Fertigstellungsgrad(%)\"", "\"Neu\";\"Neue Sch\xe4tzung\"",
                      "\"Ver\xe4nd.\";\"Ver\xe4nderung gegen\xfc"
                      "ber Sch\xe4tzung (%)\"",
                      ""});
    }

    // This data module is handed to ActivityData in rows().
    TtheDataModule module_;
};
ORV_BOTH_BACKENDS(HoursReportTest);

// On the 2nd, Angebot runs 08-12 and Pflege 13-17, which gives one day row from 08:00 to 17:00
// with a 1,00 pause and 8,00 hours. Frei is Diff over Soll: 2/8 = 25%, 12/16 = 75%, and 14/24 =
// 58,33%. Only Angebot appears in the expectation section, where Neu 12 = 6 h / 50% and Veränd. =
// (12 - 8) / 8 = 50%, which also feeds the warning line.
TEST_P(HoursReportTest, OneProjectForAMonth) {
    const std::string expected =
        lines({"\"Stundenabrechnung\"",
               "",
               "\"Projekt:\";Kunde A",
               "\"Monat:\";Juli 2001",
               "",
               "\"Tag\";\"Anfang\";\"Ende\";\"Pause(h)\";\"Zeit(h)\";\"T\xe4tigkeit\"",
               "\"Mo 2. \";\"08:00\";\"17:00\";1,00;8,00;\"Pflege (4,00 h); Angebot (4,00 h)\"",
               "\"Di 3. \";\"09:00\";\"10:00\";0,00;1,00;\"Angebot (1,00 h)\"",
               "\"Summe:\";;;;9,00",
               "",
               "\"Projektanalyse\"",
               "",
               "\"Soll\";\"Ist\";\"Diff.\";\"Frei(%)\";\"Monat\";\"Aufgabe\"",
               "8,00;6,00;2,00;25,00;5,00;\"Angebot\"",
               "16,00;4,00;12,00;75,00;4,00;\"Pflege\"",
               "24,00;10,00;14,00;58,33;9,00;\"Summe\"",
               "",
               "\"Projekterwartung\"",
               "",
               "\"Soll\";\"Ist\";\"Grad(%)\";\"Neu\";\"Ver\xe4nd.\";\"Aufgabe\"",
               "8,00;6,00;50,00;12,00;50,00;\"Angebot\"",
               "8,00;6,00;50,00;12,00;50,00;\"Summe\"",
               "",
               "",
               "\"Achtung: Sie werden vsl. Ihr Budget um 50,00% nicht einhalten.\"",
               "",
               ""}) +
        legend();
    // The June activity and the other project's activity appear nowhere in this section.
    EXPECT_EQ(report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8)), expected);
}

// "Alle" writes one section per project, then the total 10,00 = 9 from Kunde A + 1 from Kunde B,
// and then the legend only once, at the end. Kunde B's section has no expectation table.
TEST_P(HoursReportTest, AllProjectsEndWithTheTotal) {
    const std::string text = report("Alle", at(1, 0, 0), at(1, 0, 0, 0, 8));
    EXPECT_NE(text.find("\"Projekt:\";Kunde A\r\n"), std::string::npos);
    const std::string b =
        lines({"\"Projekt:\";Kunde B", "\"Monat:\";Juli 2001", "",
               "\"Tag\";\"Anfang\";\"Ende\";\"Pause(h)\";\"Zeit(h)\";\"T\xe4tigkeit\"",
               "\"Mi 4. \";\"08:00\";\"09:00\";0,00;1,00;\"Wartung (1,00 h)\"", "\"Summe:\";;;;1,00", "",
               "\"Projektanalyse\"", "", "\"Soll\";\"Ist\";\"Diff.\";\"Frei(%)\";\"Monat\";\"Aufgabe\"",
               "4,00;1,00;3,00;75,00;1,00;\"Wartung\"", "4,00;1,00;3,00;75,00;1,00;\"Summe\"", "", ""});
    EXPECT_NE(text.find(b), std::string::npos) << text;
    EXPECT_NE(text.find("Gesamtaufwand:;10,00\r\n\r\n\r\n" + legend()), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - legend().size()), legend());
}

// A period that is not a single month is headed "Zeitraum". Its end is shown as the day before the
// exclusive end: at(4, 0, 0) prints as 03.07.2001. Day labels then carry their month, and once the
// period crosses a year they also carry the year.
TEST_P(HoursReportTest, PeriodOverSeveralMonthsNamesDaysWithTheirMonth) {
    const std::string text = report("Kunde A", at(28, 0, 0, 0, 6), at(4, 0, 0));
    EXPECT_NE(text.find("\"Zeitraum:\";28.06.2001-03.07.2001\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n\"Sa 30. 6. \";\"10:00\";\"11:00\";0,00;1,00;\"Angebot (1,00 h)\"\r\n\"Mo 2. 7. \";"),
              std::string::npos)
        << text;
    const std::string years = report("Kunde A", at(30, 0, 0, 0, 12, 2000), at(3, 0, 0, 0, 7));
    EXPECT_NE(years.find("\"Zeitraum:\";30.12.2000-02.07.2001\r\n"), std::string::npos) << years;
    EXPECT_NE(years.find("\"Sa 30. 6. 2001\""), std::string::npos) << years;
}

// With a 15-minute grid, 08:05-09:05 becomes 08:00-09:15 and 09:10-10:00 becomes 09:00-10:00. The
// first row is cut back to 09:00, the later start, so the day has 1 + 1 = 2,00 hours and no pause.
// 08:07:30-09:52:10 becomes 08:00-10:00.
TEST_P(HoursReportTest, RoundingCutsOverlapsBackToTheLaterStart) {
    exec("delete from activities");
    activity(1, 17, at(2, 8, 5), at(2, 9, 5));
    activity(2, 17, at(2, 9, 10), at(2, 10, 0));
    activity(3, 18, at(3, 8, 7, 30), at(3, 9, 52, 10));
    const std::string text = report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8), 15);
    EXPECT_NE(text.find("\"Mo 2. \";\"08:00\";\"10:00\";0,00;2,00;\"Angebot (2,00 h)\"\r\n"
                        "\"Di 3. \";\"08:00\";\"10:00\";0,00;2,00;\"Pflege (2,00 h)\"\r\n"),
              std::string::npos)
        << text;
}

// Activities 2 and 3 get marked, and activity 4 was marked already, which makes 3. Task 17 goes
// from 2 to 6 hours and task 18 to 4. A second run finds nothing left to transfer, writes the same
// text, and leaves the efforts unchanged.
TEST_P(HoursReportTest, TransferMovesHoursOnceIntoTheTasks) {
    const std::string first = report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8), 0, true);
    EXPECT_EQ(scalar("select count(*) from activities where transfered = 'X'"), "3");
    EXPECT_EQ(scalar("select acteffort from orvella where id = 17"), "6");
    EXPECT_EQ(scalar("select acteffort from orvella where id = 18"), "4");
    EXPECT_EQ(scalar("select acteffort from orvella where id = 19"), "0");  // another project
    const std::string second = report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8), 0, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(scalar("select acteffort from orvella where id = 17"), "6");
}

TEST_P(HoursReportTest, TransferIsAllOrNothingWhenAnotherPlannerChangedTheRowsMeanwhile) {
    HoursReportOptions options;
    options.userId = 1;
    options.transfer = true;
    // The report holds the rows read before the concurrent update.
    HoursReport report(rows(), options);
    // Another planner transfers one of the listed activities after this one read the list.
    exec("update activities set transfered = 'X' where id = 3");
    std::ostringstream out;
    // The failing write leaves only activity 4 and the row set by the exec marked, leaves task 17
    // at its initial 2 hours, and leaves no transaction open.
    EXPECT_THROW(report.write(out, "Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8)), EDatabaseError);
    EXPECT_EQ(scalar("select count(*) from activities where transfered = 'X'"), "2") << "no activity marked";
    EXPECT_EQ(scalar("select acteffort from orvella where id = 17"), "2") << "no task got hours";
    EXPECT_FALSE(db_->InTransaction());
}

TEST_P(HoursReportTest, TransferTakesAsManyStatementsForManyActivitiesAsForFew) {
    // Clearing every mark first means each run transfers all of July's rows, including activity 4.
    auto statementsOfTransfer = [&] {
        exec("update activities set transfered = null");
        const auto list = rows();
        const auto before = db_->StatementCount();
        HoursReportOptions options;
        options.userId = 1;
        options.transfer = true;
        std::ostringstream out;
        HoursReport(list, options).write(out, "Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8));
        return db_->StatementCount() - before;
    };
    const auto few = statementsOfTransfer();
    // 400 extra zero-length rows alternate between tasks 17 and 18 over days 1-28. With July's
    // three original rows, that makes 403 marked.
    for (int i = 0; i < 400; ++i) activity(100 + i, 17 + i % 2, at(1 + i % 28, 6, i % 60), at(1 + i % 28, 6, i % 60));
    const auto many = statementsOfTransfer();
    EXPECT_EQ(many, few);
    EXPECT_EQ(scalar("select count(*) from activities where transfered = 'X'"), "403");
}

// A project whose tasks carry no estimate has no whole to take a share of: that cell stays empty,
// and the report goes on with the projects after it.
TEST_P(HoursReportTest, AProjectWithoutAnEstimatedTaskLeavesItsShareEmpty) {
    // The task with project 0 belongs to no project. The "Leer" report lists no task rows, and its
    // Summe row leaves the Frei cell empty because there is no estimate to divide by.
    project(3, "Leer");
    task({21, 1, 0, "Ohne Projekt", 1});
    task({22, 1, 3, "Leere Aufgabe", 1});
    HoursReportOptions options;
    options.userId = 1;
    std::ostringstream out;
    HoursReport(rows(), options).write(out, "Leer", at(1, 0, 0), at(1, 0, 0, 0, 8));
    // The analysis lists no task: neither one without a project nor one of the project.
    EXPECT_NE(out.str().find("\"Soll\";\"Ist\";\"Diff.\";\"Frei(%)\";\"Monat\";\"Aufgabe\"\r\n"
                             "0,00;0,00;0,00;;0,00;\"Summe\"\r\n\r\n\r\n" +
                             legend()),
              std::string::npos)
        << out.str();
    // A task without a project is never analysed under a project that has activities either.
    const std::string kundeA = report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8));
    EXPECT_EQ(kundeA.find("Ohne Projekt"), std::string::npos) << kundeA;

    // "Alle" with a project whose only task has no estimate (an appointment booked on).
    project(4, "Intern");
    // A project with a task booked on still gets its day row and the empty share cell, and the
    // report still ends with the legend.
    task({23, 1, 4, "Besprechung", 0});
    activity(6, 23, at(5, 8, 0), at(5, 10, 0));
    const std::string all = report("Alle", at(1, 0, 0), at(1, 0, 0, 0, 8));
    for (const char* part : {"\"Projekt:\";Kunde A\r\n", "\"Projekt:\";Kunde B\r\n", "\"Projekt:\";Intern\r\n",
                             "\"Do 5. \";\"08:00\";\"10:00\";0,00;2,00;\"Besprechung (2,00 h)\"\r\n",
                             "0,00;0,00;0,00;;0,00;\"Summe\"\r\n", "Gesamtaufwand:;10,00\r\n"})
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    EXPECT_EQ(all.substr(all.size() - legend().size()), legend());
}

// A row that ends before it starts (a clock set back) counts no negative hours and stops no
// report: the others are reported, it is named at the end, and neither transferred nor deleted.
TEST_P(HoursReportTest, ARowThatEndsBeforeItStartsIsLeftOutAndNamed) {
    // Both rows end 30 minutes and one hour before they start, and the second one is on Kunde B.
    // For both roundings, Kunde A's total stays 9,00 and no row appears for the 5th.
    activity(6, 17, at(5, 2, 50), at(5, 2, 20));
    activity(7, 19, at(6, 9, 0), at(6, 8, 0));  // Kunde B
    const std::string head =
        "\"Nicht ber\xfc"
        "cksichtigt, Endezeit vor Startzeit:\"\r\n\"Tag\";\"Anfang\";\"Ende\";\"Aufgabe\"\r\n";
    const std::string angebot = "\"05.07.2001\";\"02:50\";\"02:20\";\"Angebot\"\r\n";
    const std::string named = head + angebot;
    for (int rounding : {0, 15}) {
        SCOPED_TRACE(rounding);
        const std::string kundeA = report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8), rounding);
        EXPECT_NE(kundeA.find("\"Summe:\";;;;9,00\r\n"), std::string::npos) << kundeA;
        EXPECT_EQ(kundeA.find("\"Do 5. \""), std::string::npos) << kundeA;
        // The listing of skipped rows comes last, after the legend, followed by one empty line.
        EXPECT_EQ(kundeA.substr(kundeA.size() - named.size() - 2), named + "\r\n");
    }
    const std::string all = report("Alle", at(1, 0, 0), at(1, 0, 0, 0, 8));
    // "Alle" names the skipped rows of both projects under one heading.
    EXPECT_NE(all.find(head + "\"06.07.2001\";\"09:00\";\"08:00\";\"Wartung\"\r\n" + angebot), std::string::npos)
        << all;
    // Rows outside the period are not named.
    const std::string june = report("Kunde A", at(1, 0, 0, 0, 6), at(1, 0, 0, 0, 7));
    EXPECT_EQ(june.find("Nicht ber"), std::string::npos) << june;

    // Transfer leaves the skipped row unmarked, and deleting July for "Alle" leaves both skipped
    // rows in place.
    report("Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8), 0, true);
    EXPECT_EQ(scalar("select count(*) from activities where transfered = 'X'"), "3");
    EXPECT_EQ(scalar("select count(*) from activities where id = 6 and transfered is null"), "1");
    deleteActivities(1, "Alle", at(1, 0, 0), at(1, 0, 0, 0, 8));
    EXPECT_EQ(scalar("select count(*) from activities where id in (6, 7)"), "2");
}

// Deleting July for Kunde A removes activities 2, 3 and 4. That leaves the June row, the Kunde B
// row and the other user's row. Deleting June to July for "Alle" for user 1 then leaves only the
// other user's row.
TEST_P(HoursReportTest, DeletingAPeriodKeepsOtherProjectsAndUsers) {
    user(2, "otto");
    task({20, 2, 1, "Fremd"});
    activity(6, 20, at(2, 8, 0), at(2, 9, 0));
    deleteActivities(1, "Kunde A", at(1, 0, 0), at(1, 0, 0, 0, 8));
    EXPECT_EQ(scalar("select count(*) from activities"), "3");  // June, Kunde B, otto's
    deleteActivities(1, "Alle", at(1, 0, 0, 0, 6), at(1, 0, 0, 0, 8));
    EXPECT_EQ(activities(), std::vector<std::string>{"20 2001-07-02 08:00:00-09:00:00"});
}

TEST_P(HoursReportTest, ExportDialogOffersTheProjectMonthAndLastSettings) {
    {
        // The stored folder and the rounding index are read by the dialog when it opens.
        TRegistry key;
        key.OpenKey(orvellarKey, true);
        key.WriteString("ExportActivitiesPath", "/home/anna/Berichte");
        key.WriteInteger("ExportRound", 4);
    }
    TExportActivitiesDialog dialog;
    ScriptedSeam script;
    SeamOverride over(script);
    // The project list starts with "Alle". The date 17 July selects that month, and the file path
    // is built from the stored folder and reportFileName. Stored index 4 gives 15 minutes. The
    // transfer box is unchecked again even though it was checked before execute.
    script.expectModal("Export Stundenabrechnung", mrOk, [](QDialog& d) {
        auto& dialog = static_cast<TExportActivitiesDialog&>(d);
        QStringList projects;
        for (int i = 0; i < dialog.ProjectCombo->count(); ++i) projects << dialog.ProjectCombo->itemText(i);
        EXPECT_EQ(projects.join('|').toStdString(), "Alle|Kunde A|Kunde B");
        EXPECT_EQ(dialog.ProjectCombo->currentText().toStdString(), "Kunde B");
        EXPECT_EQ(dialog.FileEdit->text().toStdString(), "/home/anna/Berichte/Kunde B2001 07.csv");
        EXPECT_EQ(dialog.roundingMinutes(), 15);
        EXPECT_EQ(dialog.getRange(), std::make_pair(at(1, 0, 0), at(1, 0, 0, 0, 8)));
        EXPECT_FALSE(dialog.TransferCheckBox->isChecked());
        keptScreenshot(dialog, "activities/export_dialog.png");
        // Index 1 selects February. getRange ends at the first of the next month, whereas
        // monthRange ends on the last day.
        dialog.MonthCombo->setCurrentIndex(1);
        EXPECT_EQ(dialog.FileEdit->text().toStdString(), "/home/anna/Berichte/Kunde B2001 02.csv");
        EXPECT_EQ(dialog.getRange(), std::make_pair(at(1, 0, 0, 0, 2), at(1, 0, 0, 0, 3)));
        dialog.ProjectCombo->setCurrentIndex(0);
        EXPECT_EQ(dialog.FileEdit->text().toStdString(), "/home/anna/Berichte/Alle2001 02.csv");
        dialog.FileEdit->setText("/home/anna/Andere/r.csv");
        dialog.RoundComboBox->setCurrentIndex(2);
        // Pressing OK stores the folder of the edited file and the combo index 2, not a number of
        // minutes.
        dialog.ButtonOkClick();
    });
    dialog.TransferCheckBox->setChecked(true);
    EXPECT_EQ(dialog.execute("Kunde B", at(17, 9, 30)), mrOk);
    TRegistry key;
    ASSERT_TRUE(key.OpenKeyReadOnly(orvellarKey));
    EXPECT_EQ(key.ReadString("ExportActivitiesPath").toStdString(), "/home/anna/Andere");
    EXPECT_EQ(key.ReadInteger("ExportRound"), 2);

    // An unknown project chooses the first after "Alle"; no folder gives the name alone.
    key.CloseKey();
    TRegistry writable;
    writable.OpenKey(orvellarKey, true);
    writable.DeleteValue("ExportActivitiesPath");
    writable.DeleteValue("ExportRound");
    // With nothing stored, the file goes to the documents folder and rounding is 0. An unknown
    // project selects the first real project, and the month and year come from the given date,
    // 2024-12.
    script.expectModal("Export Stundenabrechnung", mrCancel, [](QDialog& d) {
        auto& dialog = static_cast<TExportActivitiesDialog&>(d);
        EXPECT_EQ(dialog.ProjectCombo->currentText().toStdString(), "Kunde A");
        EXPECT_EQ(dialog.FileEdit->text().toStdString(), documentsDirectory() + "/Kunde A2024 12.csv");
        EXPECT_EQ(dialog.roundingMinutes(), 0);
    });
    EXPECT_EQ(dialog.execute("nicht da", {2024, 12, 24, 0, 0, 0, 0}), mrCancel);
    // Anything the scripted seam collected, such as a dialog that did not match its expectation,
    // becomes a test failure here.
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;
}

// The report reads the asked month (and the first later row, whose rounded start may cut the
// month's last row short) rather than the whole list, and writes what the whole list gives.
TEST_P(HoursReportTest, AMonthIsReadByItselfAndReportedAsFromTheWholeList) {
    // years before the month and after it, and a row just after it that rounding reaches into
    exec("delete from activities");
    // Six hundred rows fill months 1-6 and 9-12 inside one transaction, so none of them falls in
    // July.
    db_->StartTransaction();
    for (int i = 0; i < 300; ++i) {
        activity(100 + i, 17 + i % 3, at(1 + i % 28, 8, 0, 0, 1 + i % 6), at(1 + i % 28, 9, 0, 0, 1 + i % 6));
        activity(400 + i, 17 + i % 3, at(1 + i % 28, 8, 0, 0, 9 + i % 4), at(1 + i % 28, 9, 0, 0, 9 + i % 4));
    }
    db_->Commit();
    // With a 15-minute grid, this row ends at 00:45. The next row's start rounds down to 00:00 and
    // cuts it back, so the report shows "Di 31." from 23:00 to 00:00.
    activity(1, 17, at(31, 23, 5), at(1, 0, 40, 0, 8));      // ends after the month, at 00:45 rounded
    activity(2, 18, at(1, 0, 10, 0, 8), at(1, 1, 0, 0, 8));  // whose rounded start 00:00 cuts it back
    activity(3, 17, at(2, 8, 0), at(2, 12, 0));
    activity(4, 19, at(20, 8, 0), at(20, 9, 30), "X");
    ActivityData data(module_);
    data.ActivityQuery.ParamByName("theUser").AsInteger(1);
    const auto rowsBefore = db_->RowsRead();
    const std::vector<ActivityRow> period = data.periodActivities(at(1, 0, 0), at(1, 0, 0, 0, 8));
    // Only the three July rows and the one row after the month are read. The test expects that
    // later row first in the list.
    EXPECT_EQ(db_->RowsRead() - rowsBefore, 4u) << "the month's three rows and the one after it";
    ASSERT_EQ(period.size(), 4u);
    EXPECT_EQ(period[0].id, 2);
    for (const char* project : {"Kunde A", "Alle"}) {
        HoursReportOptions options;
        options.userId = 1;
        options.rounding = 15;
        options.monthName = "Juli";
        options.year = 2001;
        std::ostringstream fromPeriod;
        HoursReport(period, options).write(fromPeriod, project, at(1, 0, 0), at(1, 0, 0, 0, 8));
        // A report built from the period rows must match, byte for byte, the report built from the
        // whole list for one project and for "Alle".
        EXPECT_EQ(fromPeriod.str(), report(project, at(1, 0, 0), at(1, 0, 0, 0, 8), 15)) << project;
        EXPECT_NE(fromPeriod.str().find("\"Di 31. \";\"23:00\";\"00:00\""), std::string::npos) << fromPeriod.str();
    }
}
