// The appointment list on both backends: its filters, entry commands, deleting old entries,
// the grid's colours, the last export, and the minute check of alarms and commands at a fixed
// clock, including a read-only window that changes and starts nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <iterator>

#include "OrvellaEntries.h"
#include "planner/appointments/AlarmCheck.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/PlannerDateRange.h"
#include "platform/app/MdiChildren.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/UserInput.h"

// Exercises the appointment window against a fixed clock of 4 March 2024 12:00 on each database
// backend, along with two pure helpers that pick the alarm prompt's snooze preset and compute a
// snoozed alarm. The fixture opens a TOrvellaForm with an edit dialog and an alarm dialog that
// every form shares. Each test seeds rows with add, calls the form's click handlers or its timer
// slot directly, and tells script beforehand which modal, message, save-file request or command to
// expect and how to answer it. Results are read back from the form's datesQuery, from the grid and
// from the stored rows. The timer slot is called by hand, so the asserted intervals show when the
// form would check next.
TEST(AlarmPrompt, SnoozePresetFollowsTheTimeToTheStart) {
    setPlannerDateFormats();
    // Every start below is measured from noon on 4 March.
    const Timestamp now = march(4, 12);
    // Each case gives the expected preset amount as text, its unit index, and whether the prompt
    // counts as overdue.
    struct Case {
        const char* name;
        Timestamp start;
        const char* amount;
        int unit;
        bool overdue;
    } cases[] = {
        {"8 days", march(12, 12), "1", auWeeks, false},
        {"exactly 7 days", march(11, 12), "1", auDays, false},
        {"2 days", march(6, 12), "1", auDays, false},
        {"exactly 1 day", march(5, 12), "1", auHours, false},
        {"3 hours", march(4, 15), "1", auHours, false},
        {"50 minutes", march(4, 12, 50), "45", auMinutes, false},
        {"exactly 45 minutes", march(4, 12, 45), "30", auMinutes, false},
        {"20 minutes", march(4, 12, 20), "15", auMinutes, false},
        {"11 minutes", march(4, 12, 11), "10", auMinutes, false},
        {"6 minutes", march(4, 12, 6), "5", auMinutes, false},
        {"1 second", march(4, 12, 0, 1), "1", auMinutes, false},
        {"now", march(4, 12), "", auMinutes, true},
        {"past", march(1, 8), "", auMinutes, true},
    };
    // The thresholds are strict: exactly 7 days drops from weeks to days, exactly 1 day to hours
    // and exactly 45 minutes to 30. A start one second ahead still gets one minute, and a start at
    // or before now gets no preset and the overdue caption.
    for (const auto& c : cases) {
        const AlarmPrompt p = alarmPrompt("Besprechung", c.start, "Raum 4", now);
        EXPECT_EQ(p.amount, c.amount) << c.name;
        EXPECT_EQ(p.unit, c.unit) << c.name;
        EXPECT_EQ(p.caption, c.overdue ? "Überfällig: Besprechung" : "Besprechung") << c.name;
        // rfind from position 0 is a starts-with test, so the prefix must lead the text and not
        // merely appear in it.
        EXPECT_EQ(p.text.rfind("Überfällig: ", 0) == 0, c.overdue) << c.name;
    }
    // An alarm at 09:30 against a noon clock is past, so the text is the prefix, the full date and
    // time, a colon, CRLF, then the description.
    EXPECT_EQ(alarmPrompt("T", march(4, 9, 30), "Raum 4", now).text, "Überfällig: 04.03.2024 09:30:00:\r\nRaum 4");
    EXPECT_EQ(alarmPrompt("T", march(5), "", now).text, "05.03.2024:\r\n") << "midnight gives the date alone";
}

TEST(AlarmPrompt, SnoozeMovesTheAlarmOrClearsIt) {
    // Half a minute past noon, so every snoozed time keeps the 30 seconds; for example, 45 minutes
    // gives 12:45:30.
    const Timestamp now = march(4, 12, 0, 30);
    struct Case {
        TModalResult result;
        const char* amount;
        int unit;
        std::optional<Timestamp> alarm;
    } cases[] = {
        {mrOk, "2", auDays, march(6, 12, 0, 30)},
        {mrOk, "45", auMinutes, march(4, 12, 45, 30)},
        {mrOk, "3", auHours, march(4, 15, 0, 30)},
        {mrOk, "1", auWeeks, march(11, 12, 0, 30)},
        {mrOk, " 10 Min", auMinutes, march(4, 12, 10, 30)},
        {mrOk, "", auMinutes, std::nullopt},
        {mrOk, "x5", auMinutes, std::nullopt},
        {mrOk, "0", auDays, std::nullopt},
        {mrOk, "-3", auDays, std::nullopt},
        {mrCancel, "2", auDays, std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the leading number of the amount counts, so " 10 Min" gives 10. An empty text, a
        // leading letter, zero, a negative amount or a cancel clear the alarm instead, and none of
        // these counts as leaving the range.
        EXPECT_EQ(snoozedAlarm(c.result, c.amount, c.unit, now), c.alarm) << c.amount;
        EXPECT_FALSE(snoozeLeavesRange(c.result, c.amount, c.unit, now)) << c.amount;
    }
    // Amounts that would leave the planner's dates or overflow on the way are refused, not stored.
    for (const char* amount : {"500000", "1000000", "99999999", "2147483647", "99999999999999999999"}) {
        // 500000 weeks is about 9600 years, which from 2024 lands past the year 9999 the edit
        // dialog shows as the end of the range.
        EXPECT_EQ(snoozedAlarm(mrOk, amount, auWeeks, now), std::nullopt) << amount;
        EXPECT_TRUE(snoozeLeavesRange(mrOk, amount, auWeeks, now)) << amount;
        // A cancelled dialog never reports leaving the range, whatever the amount.
        EXPECT_FALSE(snoozeLeavesRange(mrCancel, amount, auWeeks, now)) << amount;
    }
}

class OrvellaFormTest : public OrvellaTest {
protected:
    // When the base SetUp has skipped the backend, the clock is not set.
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        script.setNow(march(4, 12));
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // If the script recorded any problem, the test fails here and prints the first one.
            EXPECT_TRUE(script.problems().empty()) << script.problems().front();
        }
        form.reset();
        OrvellaTest::TearDown();
    }

    // With rights -1 the window is writable, and 0x1 gives the read-only window tested below.
    // Assigning a new form destroys the previous one.
    TOrvellaForm& open(int rights = -1) {
        form = std::make_unique<TOrvellaForm>(editDialog, alarmDialog);
        form->setUser(7, "anna", rights);
        return *form;
    }
    // The titles of the list in its order.
    std::string titles() { return titles(form->datesQuery); }
    // The loop leaves the cursor at Eof, so tests that check the current row read it before
    // calling titles.
    static std::string titles(TQuery& q) {
        std::string out;
        for (q.First(); !q.Eof(); q.Next()) out += q.FieldByName("Title").AsUtf8() + ";";
        return out;
    }
    std::string currentTitle() { return form->datesQuery.FieldByName("Title").AsUtf8(); }

    // One alarm, answered with this result after the snooze is set (nothing keeps the preset).
    void answerAlarm(const std::string& caption, TModalResult result, const char* amount = nullptr, int unit = -1,
                     std::function<void(TAlarmDialog&)> check = {}) {
        // The callback runs while the alarm dialog is modal. check sees the preset the form filled
        // in first, and only then are the amount and the unit overwritten before the result is
        // returned.
        script.expectModal(caption, result, [=](QDialog& d) {
            auto& alarm = static_cast<TAlarmDialog&>(d);
            if (check) check(alarm);
            if (amount) alarm.RedoEdit->setText(amount);
            if (unit >= 0) alarm.RedoUnitCombo->setCurrentIndex(unit);
        });
    }

    // Both dialogs belong to the fixture and are handed to every form, so two forms in one test
    // share the same alarm dialog.
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    std::unique_ptr<TOrvellaForm> form;
};
ORV_BOTH_BACKENDS(OrvellaFormTest);

TEST_P(OrvellaFormTest, SetUserNamesTheWindowAndAppliesTheWriteRight) {
    TOrvellaForm& f = open();
    EXPECT_EQ(f.windowTitle(), "Termine anna");
    EXPECT_EQ(Tag(&f), 74);
    EXPECT_FALSE(f.readOnly);
    EXPECT_EQ(f.BitBtnChange->text(), "Ändern");

    form.reset();
    // Rights 0x1 disable new, delete, delete-old and both import actions. Viewing stays available
    // under the caption Anzeigen.
    TOrvellaForm& r = open(0x1);
    EXPECT_TRUE(r.readOnly);
    EXPECT_EQ(r.BitBtnChange->text(), "Anzeigen");
    for (QPushButton* b : {r.BitBtnNew, r.BitBtnDelete, r.BitBtnDeleteAll})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QAction* a : {r.NeuerTermin1, r.TerminLschen1, r.Import1, r.Import2}) EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(r.TerminBearbeiten1->isEnabled());
    EXPECT_TRUE(r.BitBtnChange->isEnabled());
    // The exports stay: each asks for its file (cancelled here).
    for (QAction* a : {r.ExportAll, r.ExportNew, r.ExportAlle1, r.ExportNeue1}) {
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        // Each export asks for a file, and an empty name cancels it.
        script.expectSaveFile("");
        a->trigger();
    }
}

TEST_P(OrvellaFormTest, FiltersShowAppointmentsTasksOrEverything) {
    addProject(1, "Projekt");
    add({.id = 1, .title = "Termin", .start = march(5), .end = march(5)});
    add({.id = 2, .title = "Aufgabe", .start = march(4), .end = march(6), .effort = 4, .project = 1});
    add({.id = 3, .title = "Regel", .start = march(7), .end = march(7), .effort = 2, .recurring = 5});
    add({.id = 4, .title = "beides", .start = march(8), .end = march(8), .effort = 2, .recurring = 0});
    add({.id = 5, .title = "ohne Aufwand", .start = march(9), .end = march(9), .effort = 0});
    add({.id = 6, .user = 8, .title = "fremd", .start = march(5), .end = march(5)});
    TOrvellaForm& f = open();
    // The row of user 8 is never listed.
    EXPECT_EQ(titles(), "Termin;Aufgabe;Regel;beides;ohne Aufwand;") << "ordered by end";
    f.datesQuery.Locate("ID", {FieldValue(2)});
    EXPECT_EQ(f.datesQuery.FieldByName("ProjectName").AsUtf8(), "Projekt");
    // Dates keeps rows without effort and any row with a recurring value, even 0. Tasks keeps
    // effort rows whose recurring value is unset or 0. So beides appears in both, Regel only among
    // dates and Aufgabe only among tasks.
    struct Case {
        void (TOrvellaForm::*click)();
        const char* titles;
    } cases[] = {
        {&TOrvellaForm::ButtonDatesClick, "Termin;Regel;beides;ohne Aufwand;"},
        {&TOrvellaForm::ButtonTasksClick, "Aufgabe;beides;"},
        {&TOrvellaForm::ButtonAllClick, "Termin;Aufgabe;Regel;beides;ohne Aufwand;"},
    };
    for (const auto& c : cases) {
        // Starting from the last row makes the check meaningful, because each filter must put the
        // cursor back on its first row.
        f.datesQuery.Last();
        (f.*c.click)();
        EXPECT_EQ(currentTitle(), std::string(c.titles).substr(0, std::string(c.titles).find(';')))
            << "a filter starts at the first row";
        EXPECT_EQ(titles(), c.titles);
    }
}

TEST_P(OrvellaFormTest, ANewEntryBecomesTheCurrentRow) {
    TOrvellaForm& f = open();
    // The callback fills the new-entry dialog as a user would and confirms; the user id it checks
    // is the one setUser gave.
    auto create = [&](const char* title, int day) {
        script.expectModal("Neuer Termin", mrOk, [=](QDialog& d) {
            auto& edit = static_cast<TEditDateDialog&>(d);
            EXPECT_EQ(edit.userId, 7);
            edit.startDatePicker->setDate(QDate(2024, 3, day));
            edit.endDatePicker->setDate(QDate(2024, 3, day));
            edit.OrvellaTable.FieldByName("TITLE").AsUtf8(title);
            edit.ButtonOkClick();
        });
        f.NeuerTerminClick();
    };
    create("erster", 10);  // into an empty list
    EXPECT_EQ(currentTitle(), "erster");
    // These rows are added behind the form's back; the final titles show that the next create
    // reloads the list with them.
    add({.id = 5, .title = "früher", .start = march(1), .end = march(1)});
    add({.id = 6, .title = "später", .start = march(20), .end = march(20)});
    create("neu", 12);
    // The new row gets ID 7, above the hand-added 5 and 6, and the cursor stands on it.
    EXPECT_EQ(f.datesQuery.FieldByName("ID").AsInteger(), 7);
    EXPECT_EQ(currentTitle(), "neu");
    script.expectModal("Neuer Termin", mrCancel);
    f.NeuerTerminClick();
    EXPECT_EQ(currentTitle(), "neu") << "a cancelled dialog leaves the list alone";
    // Sorted by end: 1, 10, 12 and 20 March.
    EXPECT_EQ(titles(), "früher;erster;neu;später;");
}

TEST_P(OrvellaFormTest, EditingOpensTheCurrentRowAndAnEmptyListNothing) {
    // The window is read-only, and no modal is expected for the empty list.
    TOrvellaForm& f = open(0x1);
    f.TerminBearbeitenClick();  // empty list: no dialog
    add({.id = 4, .title = "fremd", .start = march(5), .end = march(5)});
    // The row was added after opening; showing all reloads the list so that it can be opened.
    f.ButtonAllClick();
    script.expectModal("Termin bearbeiten", mrCancel, [](QDialog& d) {
        auto& edit = static_cast<TEditDateDialog&>(d);
        EXPECT_EQ(edit.editId, 4);
        EXPECT_TRUE(edit.readOnly);
        EXPECT_FALSE(edit.ButtonOk->isEnabled());
    });
    f.TerminBearbeitenClick();
    f.NeuerTerminClick();   // read-only: no dialog
    f.TerminLschenClick();  // read-only: no question
    // Delete-old in a read-only window neither asks nor deletes, so the row survives.
    f.BitBtnDeleteAllClick();
    EXPECT_EQ(row(4, "title"), "fremd");
}

TEST_P(OrvellaFormTest, ARowOutsideThePlannersDatesIsListedAndCanBeCorrected) {
    // Rows an older planner stored: an alarm snoozed into the year 21189, an end in the year
    // 10237 (and on SQLite, which keeps any text, a start far before the year 1).
    add({.id = 1, .title = "gut", .start = march(5, 10), .end = march(5, 11)});
    add({.id = 2,
         .title = "fern",
         .start = march(6, 10),
         .end = march(6, 11),
         .alarm = march(6, 9),
         .alarmBefore = 60});
    // SQLite stores the out-of-range dates as text, even a negative year; the other backend
    // receives only the alarm and end changes.
    const bool sqlite = std::string(GetParam()) == "sqlite";
    exec(sqlite
             ? "update orvella set alarmdate = '21189-05-01 10:00:00.000', enddate = '10237-01-01 00:00:00.000', "
               "startdate = '-11666-08-22 00:00:00.000' where id = 2"
             : "update orvella set alarmdate = '21189-05-01 10:00:00', enddate = '10237-01-01 00:00:00' where id = 2");
    TOrvellaForm& f = open();
    const std::string listed = sqlite ? "fern;gut;" : "gut;fern;";  // SQLite orders the text as it stands
    EXPECT_EQ(titles(), listed);
    f.theTimerTimer();  // nothing is due, and the check goes through the rows it reads
    ASSERT_TRUE(f.datesQuery.Locate("ID", {FieldValue(2)}));
    // The broken row opens without failing; confirming writes the new times and moves the alarm
    // along with the start.
    script.expectModal("Termin bearbeiten", mrOk, [&](QDialog& d) {
        auto& edit = static_cast<TEditDateDialog&>(d);
        EXPECT_EQ(edit.endDatePicker->date(), QDate(9999, 12, 31)) << "shown at the nearest end of the range";
        // A start before the year 1 appears as 1 January 1900, the lower end the picker offers.
        EXPECT_EQ(edit.startDatePicker->date(), sqlite ? QDate(1900, 1, 1) : QDate(2024, 3, 6));
        edit.startDatePicker->setDate(QDate(2024, 3, 7));
        edit.startTimePicker->setTime(QTime(10, 0));
        edit.endDatePicker->setDate(QDate(2024, 3, 7));
        edit.endTimePicker->setTime(QTime(11, 0));
        edit.ButtonOkClick();
    });
    f.TerminBearbeitenClick();
    // The alarm is the start minus alarmBefore: 10:00 less 60 minutes gives 09:00 on 7 March.
    EXPECT_EQ(row(2, "startdate, enddate, alarmdate"), "07.03.2024 10:00:00,07.03.2024 11:00:00,07.03.2024 09:00:00");
    // With valid dates the row sorts by its end again, after gut's 5 March.
    EXPECT_EQ(titles(), "gut;fern;");

    // The exports write such a row at the nearest end of the range instead of stopping.
    exec(sqlite ? "update orvella set enddate = '10237-01-01 00:00:00.000' where id = 2"
                : "update orvella set enddate = '10237-01-01 00:00:00' where id = 2");
    f.ButtonAllClick();
    script.expectSaveFile(dir_ + "/alle.csv");
    f.ExportAlle1Click();
    std::ifstream csv(dir_ + "/alle.csv", std::ios::binary);
    // The file is read in binary so that the bytes are compared exactly as written.
    const std::string written{std::istreambuf_iterator<char>(csv), {}};
    // The end in the year 10237 is written as 31.12.9999 23:59:59 next to the corrected start.
    EXPECT_NE(written.find("\"fern\",\"07.03.2024\",\"10:00:00\",\"31.12.9999\",\"23:59:59\""), std::string::npos)
        << written;
}

TEST_P(OrvellaFormTest, AfterADeleteTheNextRowByEndIsCurrent) {
    add({.id = 1, .title = "a", .start = march(1), .end = march(2)});
    add({.id = 2, .title = "b", .start = march(1), .end = march(5)});
    add({.id = 3, .title = "c", .start = march(1), .end = march(5, 10)});
    add({.id = 4, .title = "d", .start = march(1), .end = march(9)});
    TOrvellaForm& f = open();
    // b and c both end on 5 March, with c at 10:00, so c follows b by end.
    f.datesQuery.Locate("ID", {FieldValue(2)});
    // Answering no keeps the row and the list unchanged.
    script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDNO);
    f.TerminLschenClick();
    EXPECT_EQ(titles(), "a;b;c;d;");
    f.datesQuery.Locate("ID", {FieldValue(2)});
    script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES);
    f.TerminLschenClick();
    // After a delete the cursor moves to the row that followed by end, not back to the first row.
    EXPECT_EQ(currentTitle(), "c");
    EXPECT_EQ(titles(), "a;c;d;");
}

// Years of entries: the list shows its first rows at once and reads on as the user scrolls,
// holding no statement open while it waits; its own delete succeeds after another planner wrote.
TEST_P(OrvellaFormTest, AListOfYearsShowsItsFirstRowsAndReadsOnAsTheUserScrolls) {
    addProject(1, "Alpha");
    addProject(2, "Beta");
    // Enough rows that the grid fetches only part of them at first.
    constexpr int entries = 2500;
    db_->StartTransaction();
    // For example, i = 2000 gives i/5 = 400: year 2023 + 1, month 1 + 13 % 12 = 2 and day 1 + 400
    // % 28 = 9, so 9 February 2024. Because 2000 % 3 = 2, its project is 1 + 0, Alpha.
    for (int i = 1; i <= entries; ++i)  // ties of five on the dates, every third without a project
        add({.id = i,
             .title = "Termin " + std::to_string(i % 7) + " Nr. " + std::to_string(i),
             .start = Timestamp{2023 + i / 5 / 360, 1 + i / 5 / 30 % 12, 1 + i / 5 % 28, 9, 0, 0, 0},
             .end = Timestamp{2023 + i / 5 / 360, 1 + i / 5 / 30 % 12, 1 + i / 5 % 28, 10, 0, 0, 0},
             .project = i % 3 ? std::optional<int>(1 + i % 2) : std::nullopt});
    db_->Commit();
    TOrvellaForm& f = open();
    f.show();
    // Processing events lets the shown grid fetch its first block.
    QCoreApplication::processEvents();
    TDBGrid& grid = *f.OrvellaGrid;
    const int firstShown = grid.model()->rowCount();
    EXPECT_GT(firstShown, 0);
    EXPECT_LT(firstShown, entries) << "the first rows only";

    // Another planner writes; then this window deletes its first row.
    const auto other = otherConnection("OtherPlanner");
    // The other connection renames row 2000 after the list was read; the delete of the first row
    // below must still go through.
    execOn("OtherPlanner", "update orvella set title = 'von nebenan' where id = 2000");
    // The current row right after opening is the first by end; its ID is kept so that the stored
    // row can be checked.
    const int first = f.datesQuery.FieldByName("ID").AsInteger();
    script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES);
    QTest::mouseClick(f.BitBtnDelete, Qt::LeftButton);
    // row returns (none) when no row has that id, which shows that the delete reached the
    // database.
    EXPECT_EQ(row(first, "title"), "(none)");

    // The user goes to the end, again and again while more rows come.
    grid.setFocus();
    // Ctrl+End is pressed until a round adds no rows, for at most 100 rounds, since each jump to
    // the end may fetch another block.
    for (int shown = -1, rounds = 0; shown != grid.model()->rowCount() && rounds < 100; ++rounds) {
        shown = grid.model()->rowCount();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    // The list's order spelled out: end, start, project name, title, then id, which settles the
    // ties of five.
    auto q = query({"select orvella.title from orvella left outer join project on (project.id = orvella.project) "
                    "where orvella.userid = 7 order by orvella.enddate, orvella.startdate, project.name, "
                    "orvella.title, orvella.id"});
    std::vector<std::string> stored, shown;
    for (q->Open(); !q->Eof(); q->Next()) stored.push_back(q->Fields(0).AsUtf8());
    // Column 3 of the grid holds the title.
    for (int r = 0; r < grid.model()->rowCount(); ++r) shown.push_back(shownText(grid, r, 3).toStdString());
    // One fewer than were entered, for the row deleted above.
    EXPECT_EQ(stored.size(), static_cast<std::size_t>(entries - 1));
    EXPECT_EQ(shown, stored) << "every row once, in the list's order";
}

TEST_P(OrvellaFormTest, ADeleteOfARowAnotherPlannerChangedSinceItWasListedIsRefused) {
    // A separate TDatabase named OtherPlanner on the same alias stands for the second planner, and
    // queries reach it by that name.
    TDatabase other;  // a second planner's connection
    other.DatabaseName("OtherPlanner");
    other.AliasName("TESTDB");
    other.LoginPrompt(false);
    const auto onOther = [](const char* sql) {
        TQuery q;
        q.DatabaseName("OtherPlanner");
        q.SQL().Add(sql);
        q.ExecSQL();
    };
    // Each change is made after the list was read. A changed value, a null turned into a value and
    // a deletion of the current row are refused with an error; a change to another row lets the
    // delete through.
    struct Case {
        const char* what;
        const char* otherChange;
        bool refused;
        const char* titlesAfter;  // as the list then shows them
        const char* rowsWithId2;
    } cases[] = {
        {"the title", "update orvella set title = 'b von B' where id = 2", true, "a;b von B;c;", "1"},
        {"a null made a value", "update orvella set alarmdate = '2026-03-01 08:00:00.000' where id = 2", true, "a;b;c;",
         "1"},
        {"the row deleted", "delete from orvella where id = 2", true, "a;c;", "0"},
        {"another row only", "update orvella set title = 'c von B' where id = 3", false, "a;c von B;", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same three rows and a freshly opened form.
        exec("delete from orvella");
        add({.id = 1, .title = "a", .start = march(1), .end = march(2)});
        add({.id = 2, .title = "b", .start = march(1), .end = march(5)});
        add({.id = 3, .title = "c", .start = march(1), .end = march(9)});
        TOrvellaForm& f = open();
        ASSERT_TRUE(f.datesQuery.Locate("ID", {FieldValue(2)}));
        onOther(c.otherChange);
        script.expectMessage("Wollen Sie den Termin löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES);
        if (c.refused)
            script.expectMessage("Der Datensatz wurde von einem anderen Benutzer geändert.", "Fehler", MB_ICONERROR);
        f.TerminLschenClick();
        // Refused or not, the list is read again afterwards and shows the other planner's change.
        EXPECT_EQ(titles(), c.titlesAfter);
        // scalar returns the count as text.
        EXPECT_EQ(scalar("select count(*) from orvella where id = 2"), c.rowsWithId2);
    }
}

TEST_P(OrvellaFormTest, OldEntriesGoUnlessTheyEndTodayOrHaveActivities) {
    // Today is 4 March. gestern ends a minute before midnight on the 3rd and goes; mit Tätigkeit
    // is old but used by an activity; heute ends today; fremd belongs to user 8.
    add({.id = 1, .title = "gestern", .start = march(3, 9), .end = march(3, 23, 59)});
    add({.id = 2, .title = "mit Tätigkeit", .start = march(1), .end = march(2)});
    add({.id = 3, .title = "heute", .start = march(4), .end = march(4)});
    add({.id = 4, .user = 8, .title = "fremd", .start = march(1), .end = march(1)});
    // The activity's task column points at entry 2, which is why that entry is kept.
    exec("insert into activities (id, task) values (1, 2)");
    TOrvellaForm& f = open();
    script.expectMessage("Wollen Sie alle alte Termine löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDNO);
    // Answering no deletes nothing.
    f.BitBtnDeleteAllClick();
    script.expectMessage("Wollen Sie alle alte Termine löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES)
        .expectMessage("1 Zeile(n) gelöscht.", "Orvellar", MB_ICONINFORMATION);
    f.BitBtnDeleteAllClick();
    EXPECT_EQ(titles(), "mit Tätigkeit;heute;");
    // A second run finds nothing old left and reports 0.
    script.expectMessage("Wollen Sie alle alte Termine löschen?", "Achtung", MB_YESNO | MB_ICONQUESTION, IDYES)
        .expectMessage("0 Zeile(n) gelöscht.", "Orvellar", MB_ICONINFORMATION);
    f.BitBtnDeleteAllClick();
    EXPECT_EQ(row(4, "title"), "fremd");
}

TEST_P(OrvellaFormTest, GridColoursEndedRedAndStartedGreen) {
    TOrvellaForm& f = open();
    // Against the noon clock: red when the end lies before now, green when the start lies before
    // now and the end after it. A start equal to now gets no colour, and a selected row keeps the
    // default colour.
    struct Case {
        const char* name;
        Timestamp start, end;
        bool selected;
        QColor colour;
    } cases[] = {
        {"ended", march(1), march(4, 11, 59), false, QColor(255, 0, 0)},
        {"running", march(4, 11), march(4, 13), false, QColor(0, 128, 0)},
        {"ahead", march(4, 12, 0, 1), march(5), false, QColor()},
        {"starts now", march(4, 12), march(5), false, QColor()},
        {"ended but selected", march(1), march(2), true, QColor()},
    };
    for (const auto& c : cases) {
        TDrawCellInfo cell;
        cell.selected = c.selected;
        // The cell answers EndDate with the end and every other field name with the start.
        cell.Value = [&](const std::string& name) { return FieldValue(name == "EndDate" ? c.end : c.start); };
        bool drawn = false;
        // The grid's default drawing must run in every case, selected or not.
        cell.DefaultDrawColumnCell = [&] { drawn = true; };
        f.OrvellaGridDrawColumnCell(cell);
        EXPECT_EQ(cell.Background, c.colour) << c.name;
        EXPECT_TRUE(drawn) << c.name << ": the text is the grid's own";
    }
}

TEST_P(OrvellaFormTest, LastExportOfTheUser) {
    // lastexport is read from user_tab for the form's user; both null and an unknown user give 0.
    exec("update user_tab set lastexport = 42 where id = 7");
    EXPECT_EQ(open().getLastExport(), 42);
    exec("update user_tab set lastexport = null where id = 7");
    EXPECT_EQ(form->getLastExport(), 0);
    // userId is changed directly, and getLastExport reads it again on each call.
    form->userId = 99;
    EXPECT_EQ(form->getLastExport(), 0) << "no such user";
}

TEST_P(OrvellaFormTest, ACommandRunsOnceWhenItsStartHasCome) {
    // Only user 7's commands whose start has come run; id 2 starts a minute later.
    add({.id = 1, .title = "Sicherung", .start = march(4, 12), .end = march(4, 13), .command = "backup --all"});
    add({.id = 2, .title = "später", .start = march(4, 12, 1), .end = march(4, 13), .command = "later"});
    add({.id = 3, .user = 8, .title = "fremd", .start = march(1), .end = march(1), .command = "other"});
    TOrvellaForm& f = open();
    // 42.3 seconds past 12:00, so the next full minute is 17.7 seconds away, which is 17700 ms.
    script.setNow(Timestamp{2024, 3, 4, 12, 0, 42, 300});
    script.expectCommand("backup --all");
    f.theTimerTimer();
    // A command that ran is cleared in its row, which keeps it from running on the next check.
    EXPECT_EQ(row(1, "command"), "");
    EXPECT_EQ(row(2, "command"), "later");
    EXPECT_TRUE(f.theTimer.isActive());
    EXPECT_EQ(f.theTimer.interval(), 17700) << "the next check at the next full minute";
    f.theTimerTimer();  // ran once: nothing again
    script.setNow(march(4, 12, 1));
    // false makes the command fail to start.
    script.expectCommand("later", false);
    f.theTimerTimer();
    EXPECT_EQ(row(2, "command"), "") << "cleared even when it could not start";
    EXPECT_EQ(row(3, "command"), "other");
}

TEST_P(OrvellaFormTest, AnAlarmIsJudgedAtItsFullMinuteNeverBefore) {
    // Snoozed a minute at 11:59:59.650, into the minute its appointment starts.
    add({.id = 1,
         .title = "Anruf",
         .start = march(4, 12, 1),
         .end = march(4, 12, 30),
         .alarm = Timestamp{2024, 3, 4, 12, 0, 59, 650}});
    TOrvellaForm& f = open();
    // A precise timer keeps the millisecond intervals set below.
    EXPECT_EQ(f.theTimer.timerType(), Qt::PreciseTimer);
    script.setNow(Timestamp{2024, 3, 4, 12, 0, 10, 0});
    f.theTimerTimer();
    // From 12:00:10 the next full minute is 50 seconds away.
    EXPECT_EQ(f.theTimer.interval(), 50000);
    script.setNow(Timestamp{2024, 3, 4, 12, 0, 59, 650});  // the tick comes early
    // The alarm at 12:00:59.650 belongs to the minute 12:01, so a check still inside 12:00 must
    // not show it even though the time has passed; 1000 minus 650 leaves the 350 ms wait.
    f.theTimerTimer();
    EXPECT_TRUE(f.theTimer.isActive());
    EXPECT_EQ(f.theTimer.interval(), 350) << "waits for the rest of the minute";
    EXPECT_TRUE(script.calls().empty()) << "no alarm before the minute";
    // At 12:01 the start has come as well, so the prompt is overdue and gets no preset.
    script.setNow(march(4, 12, 1));
    answerAlarm("Überfällig: Anruf", mrCancel, nullptr, -1,
                [](TAlarmDialog& a) { EXPECT_EQ(a.RedoEdit->text(), "") << "not \"1 Minuten\""; });
    f.theTimerTimer();
    // From an exact full minute the next check is a whole minute later.
    EXPECT_EQ(f.theTimer.interval(), 60000);
}

TEST_P(OrvellaFormTest, AConfirmedAlarmSnoozesAndRunsItsCommand) {
    add({.id = 1,
         .title = "Besprechung",
         .start = march(4, 15),
         .end = march(4, 16),
         .alarm = march(4, 11),
         .command = "notify",
         .alarmBefore = 60,
         .description = "Raum 4"});
    TOrvellaForm& f = open();
    // The start at 15:00 is three hours after noon, so the preset is 1 hour; the answer replaces
    // it with 2 days.
    answerAlarm("Besprechung", mrOk, "2", auDays, [](TAlarmDialog& a) {
        EXPECT_EQ(a.AlarmText->text(), "04.03.2024 15:00:00:\r\nRaum 4");
        EXPECT_EQ(a.RedoEdit->text(), "1");
        EXPECT_EQ(a.RedoUnitCombo->currentText(), "Stunden");
        keptScreenshot(a, "appointments/alarmdlg.png");
    });
    script.expectCommand("notify");
    f.theTimerTimer();
    // The alarm is noon plus 2 days, alarmBefore stays 60, and the command is cleared after it
    // ran.
    EXPECT_EQ(row(1, "alarmdate, alarmbefore, command"), "06.03.2024 12:00:00,60,");
}

TEST_P(OrvellaFormTest, ASnoozeBeyondThePlannersDatesIsRefusedAndAskedAgain) {
    add({.id = 1,
         .title = "Besprechung",
         .start = march(4, 15),
         .end = march(4, 16),
         .alarm = march(4, 11),
         .alarmBefore = 60});
    TOrvellaForm& f = open();
    // Each refused snooze shows the range error and then asks again; the third answer is accepted.
    answerAlarm("Besprechung", mrOk, "1000000", auWeeks);
    script.expectMessage(plannerDateRangeMessage, "Fehler", MB_ICONERROR);
    answerAlarm("Besprechung", mrOk, "2147483647", auWeeks);
    script.expectMessage(plannerDateRangeMessage, "Fehler", MB_ICONERROR);
    answerAlarm("Besprechung", mrOk, "2", auDays);
    f.theTimerTimer();
    // Two days after noon on 4 March.
    EXPECT_EQ(row(1, "alarmdate, alarmbefore"), "06.03.2024 12:00:00,60");
    script.setNow(march(4, 12, 1));
    // At 12:01 the alarm is still two days off, so no dialog comes.
    f.theTimerTimer();  // nothing is due again
}

TEST_P(OrvellaFormTest, AnAlarmCancelledOrWithoutAmountIsCleared) {
    // Every outcome clears the alarm, alarmBefore and the command; only a confirmed dialog runs
    // the command first.
    struct Case {
        const char* name;
        TModalResult result;
        const char* amount;
        bool runs;
    } cases[] = {
        {"cancel discards the command", mrCancel, "5", false},
        {"OK without an amount runs it", mrOk, "", true},
        {"OK with a text that is no number", mrOk, "bald", true},
    };
    for (const auto& c : cases) {
        // Each case starts with one fresh row and a new form.
        exec("delete from orvella");
        add({.id = 1,
             .title = "Zahnarzt",
             .start = march(4, 11, 30),
             .end = march(4, 12, 30),
             .alarm = march(4, 11),
             .command = "remind",
             .alarmBefore = 30});
        open();
        // The start at 11:30 lies before noon, so the caption is overdue and the text ends after
        // the CRLF because there is no description.
        answerAlarm("Überfällig: Zahnarzt", c.result, c.amount, auMinutes, [](TAlarmDialog& a) {
            EXPECT_EQ(a.RedoEdit->text(), "") << "overdue: no preset amount";
            EXPECT_EQ(a.AlarmText->text(), "Überfällig: 04.03.2024 11:30:00:\r\n");
        });
        if (c.runs) script.expectCommand("remind");
        form->theTimerTimer();
        EXPECT_EQ(row(1, "alarmdate, alarmbefore, command"), ",,") << c.name;
    }
}

TEST_P(OrvellaFormTest, AReadOnlyWindowNeitherAlarmsNorRunsCommands) {
    // Both rows are due at noon for user 7, yet the read-only window must leave them unchanged.
    add({.id = 1, .title = "Alarm", .start = march(4, 11), .end = march(4, 13), .alarm = march(4, 10)});
    add({.id = 2, .title = "Befehl", .start = march(4, 11), .end = march(4, 13), .command = "run"});
    TOrvellaForm& f = open(0x1);
    f.theTimerTimer();
    EXPECT_EQ(row(1, "alarmdate"), "04.03.2024 10:00:00");
    EXPECT_EQ(row(2, "command"), "run");
    EXPECT_TRUE(f.theTimer.isActive());
    // The timer keeps its one-minute rhythm.
    EXPECT_EQ(f.theTimer.interval(), 60000);
}

TEST_P(OrvellaFormTest, AnEmptyListStillRunsItsTimer) {
    TOrvellaForm& f = open();
    EXPECT_TRUE(f.theTimer.isActive());
    EXPECT_EQ(f.theTimer.interval(), 1000) << "the first check a second after opening";
    f.theTimerTimer();
    EXPECT_TRUE(f.theTimer.isActive());
    // At exactly noon, the next full minute is a whole 60000 ms away.
    EXPECT_EQ(f.theTimer.interval(), 60000);
}

TEST_P(OrvellaFormTest, ACheckWaitsWhileTheSharedAlarmIsOpen) {
    // A belongs to user 7 and B to user 8, both overdue, and the two forms share one alarm dialog.
    add({.id = 1, .title = "A", .start = march(4, 11), .end = march(4, 13), .alarm = march(4, 10)});
    add({.id = 2, .user = 8, .title = "B", .start = march(4, 11), .end = march(4, 13), .alarm = march(4, 10)});
    TOrvellaForm& mine = open();
    TOrvellaForm other(editDialog, alarmDialog);
    other.setUser(8, "bert", -1);
    // While A's dialog is open, the other form's check must neither show B nor clear it, and it
    // reschedules itself one second later.
    answerAlarm("Überfällig: A", mrCancel, nullptr, -1, [&](TAlarmDialog&) {
        other.theTimerTimer();
        EXPECT_EQ(other.theTimer.interval(), 1000) << "tries again in a second";
    });
    mine.theTimerTimer();
    EXPECT_EQ(row(2, "alarmdate"), "04.03.2024 10:00:00") << "the other alarm waits";
    // Once the dialog is free, the other form's check shows B, and the cancel clears its alarm.
    answerAlarm("Überfällig: B", mrCancel);
    other.theTimerTimer();
    EXPECT_EQ(row(2, "alarmdate"), "");
}

TEST_P(OrvellaFormTest, ScreenshotColoursPastAndRunningAppointments) {
    addProject(1, "Projekt");
    add({.id = 1, .title = "vorbei", .start = march(1, 9), .end = march(1, 10), .alarm = march(1, 8)});
    add({.id = 2,
         .title = "läuft",
         .start = march(4, 9),
         .end = march(4, 17),
         .effort = 4,
         .project = 1,
         .description = "Bericht schreiben"});
    add({.id = 3, .title = "kommt", .start = march(8, 9), .end = march(8, 10)});
    TOrvellaForm& f = open();
    f.show();
    // Row 3 is made current so that the highlight falls on a row that has no colour of its own.
    ASSERT_TRUE(f.datesQuery.Locate("ID", {FieldValue(3)}));
    const QImage picture = keptScreenshot(f, "appointments/orvellafrm.png");
    // The first column shows the alarm date, so the ended row at the top is identified by its
    // 08:00 alarm.
    ASSERT_EQ(shownText(*f.OrvellaGrid, 0, 0).toStdString(), "01.03.2024 08:00:00") << "the ended one's alarm";
    EXPECT_EQ(cellColour(picture, f, *f.OrvellaGrid, 0, 0), QColor(255, 0, 0)) << "ended";
    EXPECT_EQ(cellColour(picture, f, *f.OrvellaGrid, 1, 0), QColor(0, 128, 0)) << "running";
    // The selected row shows the palette's highlight rather than a date colour.
    EXPECT_EQ(cellColour(picture, f, *f.OrvellaGrid, 2, 0), f.OrvellaGrid->palette().color(QPalette::Highlight))
        << "the current row, still to come";
}
