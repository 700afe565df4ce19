// The edit dialog on both backends: a new row and its id, editing, the effort check against
// the reserved working time, the alarm time from the lead, the unit that follows the lead,
// read-only showing and the lists of projects and required tasks.
#include <gtest/gtest.h>

#include "OrvellaEntries.h"
#include "planner/core/TaskListChanges.h"
#include "planner/appointments/EditDateRules.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/core/PlannerDateRange.h"
#include "platform/db/Exception.h"
#include "tests/platform/Screenshots.h"

// Working time is 8 hours per working day between start and end. For example, 9:00 Monday to 9:00
// Wednesday is 2 days, so it holds 16 h or 2 d, but not 17 h or 2.5 d. Weekends and public
// holidays count nothing.
TEST(EditDateRules, EffortMustFitTheReservedWorkingTime) {
    struct Case {
        const char* name;
        Timestamp start, end;
        double effort;
        const char* unit;
        bool fits;
    } cases[] = {
        {"2 h in a day's 8 hours", march(4, 9), march(4, 17), 2, "h", true},
        {"3 h is 0.375 day, more than 8/24", march(4, 9), march(4, 17), 3, "h", false},
        {"16 h in Monday to Wednesday", march(4, 9), march(6, 9), 16, "h", true},
        {"17 h in Monday to Wednesday", march(4, 9), march(6, 9), 17, "h", false},
        {"2 d in Monday to Wednesday", march(4, 9), march(6, 9), 2, "d", true},
        {"2.5 d in Monday to Wednesday", march(4, 9), march(6, 9), 2.5, "d", false},
        {"an empty unit counts hours", march(4, 9), march(6, 9), 16, "", true},
        {"the weekend counts nothing", march(8, 9), march(11, 9), 2, "d", false},
        {"Friday to Monday is one working day", march(8, 9), march(11, 9), 1, "d", true},
        {"no effort always fits", march(4, 17), march(4, 9), 0, "h", true},
        {"an end before the start holds the fraction of its span", march(5, 12), march(4, 18), 2, "h", true},
        {"... and no more", march(5, 12), march(4, 18), 3, "h", false},
        {"Easter: only Maundy Thursday is a working day", march(28), Timestamp{2024, 4, 2, 0, 0, 0, 0}, 1, "d", true},
        {"... so two days do not fit", march(28), Timestamp{2024, 4, 2, 0, 0, 0, 0}, 2, "d", false},
    };
    // Each case's name labels its failure, so a broken rule names the case that broke it.
    for (const auto& c : cases) EXPECT_EQ(effortFits(c.start, c.end, c.effort, c.unit), c.fits) << c.name;
}

// The alarm is the start minus the lead in the chosen unit. 3 Tage before 4 March 10:00 crosses 29
// February and lands on 1 March. 2 Wochen is 14 days back, to 19 February. An empty or unknown
// unit gives the start itself.
TEST(EditDateRules, AlarmTimeIsTheStartLessTheLead) {
    struct Case {
        int lead;
        const char* unit;
        Timestamp alarm;
    } cases[] = {
        {15, "Minuten", march(4, 9, 45)},
        {2, "Stunden", march(4, 8)},
        {3, "Tage", march(1, 10)},
        {2, "Wochen", Timestamp{2024, 2, 19, 10, 0, 0, 0}},
        {5, "", march(4, 10)},
        {5, "Tagen", march(4, 10)},  // not a unit of this list: as no unit
    };
    for (const auto& c : cases) EXPECT_EQ(alarmTime(march(4, 10), c.lead, alarmUnitIndex(c.unit)), c.alarm) << c.unit;
    // A lead this large falls before 1900 and gives no alarm time instead of a date out of range.
    EXPECT_EQ(alarmTime(march(4, 10), 5'000'000, alarmUnitIndex("Tage")), std::nullopt) << "before 1900";
    // The most negative lead in weeks also yields no time rather than overflowing the arithmetic.
    EXPECT_EQ(alarmTime(march(4, 10), LLONG_MIN, alarmUnitIndex("Wochen")), std::nullopt);
}

class EditDateDialogTest : public OrvellaTest {
protected:
    // Shows the dialog as the list window does; act works on it while it is open.
    TModalResult show(int editId, bool readOnly, const char* title, const std::function<void(TEditDateDialog&)>& act,
                      TModalResult scripted = mrOk) {
        dialog.editId = editId;
        dialog.readOnly = readOnly;
        // Every dialog in these tests belongs to user 7, so new rows are stored under 7.
        dialog.userId = 7;
        script.expectModal(title, scripted, [&](QDialog&) { act(dialog); });
        const TModalResult result = dialog.ShowModal();
        EXPECT_FALSE(dialog.OrvellaTable.Active()) << "closed with the dialog";
        EXPECT_FALSE(dialog.RequiredQuery.Active());
        EXPECT_TRUE(script.problems().empty()) << script.problems().front();
        return result;
    }
    // Each side has its own date picker and time picker, so a timestamp is split and seconds are
    // kept.
    static void setDates(TEditDateDialog& d, const Timestamp& start, const Timestamp& end) {
        d.startDatePicker->setDate(QDate(start.year, start.month, start.day));
        d.startTimePicker->setTime(QTime(start.hour, start.minute, start.second));
        d.endDatePicker->setDate(QDate(end.year, end.month, end.day));
        d.endTimePicker->setTime(QTime(end.hour, end.minute, end.second));
    }
    static TField& field(TEditDateDialog& d, const char* name) { return d.OrvellaTable.FieldByName(name); }
    // A new "Bericht" of 3 hours in a day's 8: OK refuses to store it.
    void refuseTooMuchEffort(TEditDateDialog& d) {
        setDates(d, march(4, 9), march(4, 17));
        field(d, "TITLE").AsUtf8("Bericht");
        field(d, "ESTEFFORT").AsFloat(3);
        script.expectMessage("Zu wenig Zeit für den Aufwand reserviert.", "Fehler", MB_ICONERROR);
        d.ButtonOkClick();
    }

    TEditDateDialog dialog;
};
ORV_BOTH_BACKENDS(EditDateDialogTest);

TEST_P(EditDateDialogTest, ANewRowTakesTheNextIdTheUserAndTheDates) {
    // Another user's row at id 41 shows that the next id follows the highest id in the table,
    // whoever owns that row.
    add({.id = 41, .user = 8, .title = "other", .start = march(1), .end = march(1)});
    // With the clock fixed at 08:30:12, the pickers of a new row start there.
    script.setNow(march(4, 8, 30, 12));
    const auto taskListChanges = taskListChangeCount();
    show(0, false, "Neuer Termin", [](TEditDateDialog& d) {
        EXPECT_EQ(d.startDatePicker->date(), QDate(2024, 3, 4)) << "pickers start at now";
        EXPECT_EQ(d.endTimePicker->time(), QTime(8, 30, 12));
        EXPECT_EQ(d.OrvellaTable.State(), dsInsert);
        EXPECT_EQ(d.OrvellaTable.BufferCount(), 1) << "the new row alone: no other row is read";
        EXPECT_EQ(field(d, "EFFORTUNIT").AsUtf8(), "h");
        EXPECT_TRUE(field(d, "ALARMUNIT").IsNull());
        EXPECT_TRUE(d.ButtonOk->isEnabled());
        setDates(d, march(5, 9, 15, 30), march(5, 11));
        field(d, "TITLE").AsUtf8("Zahnarzt");
        d.ButtonOkClick();
        // Storing sets editId to the id the row got: 41 + 1.
        EXPECT_EQ(d.editId, 42);
        EXPECT_EQ(d.OrvellaTable.State(), dsBrowse);
    });
    // Dates come from the pickers and the user from the dialog. The effort unit keeps its default
    // "h", and with no lead the alarm stays empty.
    EXPECT_EQ(row(42, "userid, startdate, enddate, title, effortunit, alarmdate"),
              "7,05.03.2024 09:15:30,05.03.2024 11:00:00,Zahnarzt,h,");
    EXPECT_GT(taskListChangeCount(), taskListChanges) << "the activity windows read their task lists again";
}

// The id is taken on the first OK, even when that OK is refused. The refused row is not written,
// and the next OK stores under the same id.
TEST_P(EditDateDialogTest, ARefusedStoreKeepsTheDialogAndItsIdForTheNextOk) {
    add({.id = 5, .title = "old", .start = march(1), .end = march(1)});
    show(0, false, "Neuer Termin", [this](TEditDateDialog& d) {
        refuseTooMuchEffort(d);
        EXPECT_EQ(d.OrvellaTable.State(), dsInsert) << "the row is still being edited";
        // The id is the highest existing one, 5, plus one, though nothing was written yet.
        EXPECT_EQ(d.editId, 6);
        EXPECT_EQ(row(6, "id"), "(none)");
        // 2 hours fits the 8, so this OK stores the row.
        field(d, "ESTEFFORT").AsFloat(2);
        d.ButtonOkClick();
        EXPECT_EQ(d.editId, 6);
    });
    EXPECT_EQ(row(6, "title, esteffort"), "Bericht,2");
}

TEST_P(EditDateDialogTest, ALeadOrDatesBeyondThePlannersRangeAreRefusedBeforeStoring) {
    add({.id = 3, .title = "Termin", .start = march(4, 10), .end = march(4, 11)});
    const struct {
        const char* name;
        const char* lead;
        const char* unit;
        Timestamp start;
    } cases[] = {
        {"5,000,000 days", "5000000", "Tage", march(4, 10)},
        {"a lead that wraps around an int", "4294967311", "Minuten", march(4, 10)},
        {"one minute before 1900", "1", "Minuten", Timestamp{1900, 1, 1, 0, 0, 0, 0}},
        {"a start before 1900", "", "Minuten", Timestamp{1899, 12, 31, 10, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        show(
            3, false, "Termin bearbeiten",
            [&](TEditDateDialog& d) {
                setDates(d, c.start, march(4, 11));
                field(d, "ALARMBEFORE").AsUtf8(c.lead);
                field(d, "ALARMUNIT").AsUtf8(c.unit);
                script.expectMessage(plannerDateRangeMessage, "Fehler", MB_ICONERROR);
                d.ButtonOkClick();
                EXPECT_EQ(d.OrvellaTable.State(), dsEdit) << c.name << ": the dialog stays open";
                d.ButtonCancelClick();
            },
            mrCancel);
        // After each cancel, the start and the empty lead and alarm are still as seeded.
        EXPECT_EQ(row(3, "startdate, alarmbefore, alarmdate"), "04.03.2024 10:00:00,,") << c.name;
    }
}

// A reserved id that another writer took in the meantime moves the row to the next free id,
// without a message to the user.
TEST_P(EditDateDialogTest, AnIdAnotherPlannerTookMeanwhileGivesTheRowTheNextFreeOne) {
    add({.id = 5, .title = "old", .start = march(1), .end = march(1)});
    show(0, false, "Neuer Termin", [this](TEditDateDialog& d) {
        refuseTooMuchEffort(d);
        EXPECT_EQ(d.editId, 6);
        // Meanwhile another planner stores two rows of its own, taking 6 and 7.
        add({.id = 6, .user = 8, .title = "fremd", .start = march(2), .end = march(2)});
        add({.id = 7, .user = 8, .title = "fremd", .start = march(2), .end = march(2)});
        field(d, "ESTEFFORT").AsFloat(2);
        d.ButtonOkClick();
        EXPECT_EQ(d.OrvellaTable.State(), dsBrowse) << "stored without bothering the user";
        // editId follows the row to id 8, past the 6 and 7 taken by the other writer.
        EXPECT_EQ(d.editId, 8) << "the id shown is the one stored";
    });
    EXPECT_EQ(row(8, "userid, title, esteffort"), "7,Bericht,2");
    EXPECT_EQ(row(6, "title"), "fremd");
}

TEST_P(EditDateDialogTest, EditingStoresTheDatesAndDerivesTheAlarm) {
    // The seeded row has a lead but no unit. Each case below overwrites it in turn, and the start
    // moves to 6 March 10:00.
    add({.id = 3, .title = "Termin", .start = march(4, 10), .end = march(4, 11), .alarmBefore = 5});
    struct Case {
        const char* name;
        std::optional<int> lead;
        const char* unit;
        const char* stored;
    } cases[] = {
        {"15 minutes", 15, "Minuten", "15,Minuten,06.03.2024 09:45:00"},
        {"2 weeks", 2, "Wochen", "2,Wochen,21.02.2024 10:00:00"},
        {"no unit: the start", 4, nullptr, "4,,06.03.2024 10:00:00"},
        {"lead 0 clears all", 0, "Stunden", ",,"},
        {"no lead clears all", std::nullopt, "Stunden", ",,"},
    };
    for (const auto& c : cases) {
        show(3, false, "Termin bearbeiten", [&](TEditDateDialog& d) {
            EXPECT_EQ(d.OrvellaTable.State(), dsEdit);
            EXPECT_EQ(d.startTimePicker->time(), QTime(10, 0)) << "pickers show the row";
            d.startDatePicker->setDate(QDate(2024, 3, 6));
            if (c.lead)
                field(d, "ALARMBEFORE").AsInteger(*c.lead);
            else
                field(d, "ALARMBEFORE").Clear();
            if (c.unit)
                field(d, "ALARMUNIT").AsUtf8(c.unit);
            else
                field(d, "ALARMUNIT").Clear();
            d.ButtonOkClick();
        });
        EXPECT_EQ(row(3, "alarmbefore, alarmunit, alarmdate"), c.stored) << c.name;
    }
}

// Typing a lead with no unit chosen picks Minuten. A unit the user chose is kept when the lead
// changes, and an empty lead clears the unit.
TEST_P(EditDateDialogTest, TheLeadPicksAndClearsItsUnit) {
    show(
        0, false, "Neuer Termin",
        [](TEditDateDialog& d) {
            d.AlarmBeforeDBEdit->setText("15");
            EXPECT_EQ(field(d, "ALARMUNIT").AsUtf8(), "Minuten");
            EXPECT_EQ(d.AlarmUnitComboBox->currentText(), "Minuten");
            field(d, "ALARMUNIT").AsUtf8("Stunden");
            d.AlarmBeforeDBEdit->setText("20");
            EXPECT_EQ(field(d, "ALARMUNIT").AsUtf8(), "Stunden") << "a chosen unit stays";
            d.AlarmBeforeDBEdit->setText("");
            EXPECT_TRUE(field(d, "ALARMUNIT").IsNull());
            d.ButtonCancelClick();
        },
        mrCancel);
    // Cancelling a new row leaves the table empty.
    EXPECT_EQ(rowsOf("select id from orvella"), "") << "cancel stores nothing";
}

// A read-only dialog disables OK and the no-task button. Calling OK's handler directly still
// leaves editId and the row as they were, and a changed picker is not stored.
TEST_P(EditDateDialogTest, ReadOnlyShowsTheRowWithoutChangingIt) {
    add({.id = 3, .title = "fremd", .start = march(4, 10), .end = march(4, 11)});
    show(
        3, true, "Termin bearbeiten",
        [](TEditDateDialog& d) {
            EXPECT_EQ(d.OrvellaTable.State(), dsBrowse);
            EXPECT_FALSE(d.ButtonOk->isEnabled());
            EXPECT_FALSE(d.ButtonNoTask->isEnabled());
            EXPECT_TRUE(d.ButtonCancel->isEnabled());
            EXPECT_TRUE(d.DBEditTitle->isReadOnly());
            EXPECT_EQ(d.DBEditTitle->text(), "fremd");
            d.startDatePicker->setDate(QDate(2024, 3, 9));
            d.ButtonOkClick();
            EXPECT_EQ(d.editId, 3);
        },
        mrCancel);
    EXPECT_EQ(row(3, "startdate, title"), "04.03.2024 10:00:00,fremd");
}

// The required-task list holds only user 7's rows with an effort and a recurring id that is empty
// or 0, in title order. That excludes row 3 (no effort), row 4 (recurring 9), row 5 (user 8) and
// row 6 itself.
TEST_P(EditDateDialogTest, ListsOfferTheProjectsAndTheUsersOwnTasks) {
    addProject(2, "Zebra");
    addProject(1, "Alpha");
    add({.id = 1, .title = "Aufgabe B", .start = march(4), .end = march(8), .effort = 4});
    add({.id = 2, .title = "Aufgabe A", .start = march(4), .end = march(8), .effort = 1, .recurring = 0});
    add({.id = 3, .title = "Termin", .start = march(4), .end = march(4)});
    add({.id = 4, .title = "erzeugt", .start = march(4), .end = march(4), .effort = 2, .recurring = 9});
    add({.id = 5, .user = 8, .title = "fremde Aufgabe", .start = march(4), .end = march(8), .effort = 4});
    add({.id = 6, .title = "Folge", .start = march(4), .end = march(8), .project = 2});
    exec("update orvella set requiredtask = 1 where id = 6");
    show(6, false, "Termin bearbeiten", [](TEditDateDialog& d) {
        std::vector<std::string> tasks, projects;
        for (d.RequiredQuery.First(); !d.RequiredQuery.Eof(); d.RequiredQuery.Next())
            tasks.push_back(d.RequiredQuery.FieldByName("title").AsUtf8());
        for (d.ProjectQuery.First(); !d.ProjectQuery.Eof(); d.ProjectQuery.Next())
            projects.push_back(d.ProjectQuery.FieldByName("name").AsUtf8());
        EXPECT_EQ(tasks, (std::vector<std::string>{"Aufgabe A", "Aufgabe B"}));
        // Projects come in name order, not id order.
        EXPECT_EQ(projects, (std::vector<std::string>{"Alpha", "Zebra"}));
        // The combos show row 6's project 2 and required task 1 by their names.
        EXPECT_EQ(d.ProjectDBLookupComboBox->currentText(), "Zebra");
        EXPECT_EQ(d.RequiredDBLookupComboBox->currentText(), "Aufgabe B");
        keptScreenshot(d, "appointments/editdatedlg.png");
        // The no-task button clears the required task to 0, and OK stores that while the project
        // stays 2.
        d.ButtonNoTaskClick();
        d.ButtonOkClick();
    });
    EXPECT_EQ(row(6, "requiredtask, project"), "0,2");
}
