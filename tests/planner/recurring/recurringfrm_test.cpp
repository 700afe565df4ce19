// The recurring-rule window on both backends: opening it expands the user's rules, the choice
// lists show and store a rule, the checks before a rule is stored, and every stored or deleted
// rule replacing the appointments it generated.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <QTimeEdit>
#include <functional>
#include <memory>

#include "RecurringTableTest.h"
#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/recurring/RecurringControls.h"
#include "planner/recurring/RecurringExpansion.h"
#include "planner/recurring/RecurringRule.h"
#include "planner/recurring/Recurringfrm.h"
#include "platform/app/MdiChildren.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/db/shownRecords.h"

namespace {

// Weekday numbers run from Sunday as 1, so a weekday list index is the weekday minus one: Thu - 1
// picks index 4, and the stored WOCHENTAG for Thursday is 5.
enum Weekday { Sun = 1, Mon, Tue, Wed, Thu, Fri, Sat };

// Which of the kind-dependent controls show, as letters: D "Wochentag:", C counter, W week,
// T weekday, M "Monat:", E day edit, L day label, O month list.
std::string shown(const RuleControlsVisibility& v) {
    // Letters are appended in the fixed order of the flags table, so one expected string fully
    // describes a visibility and an empty string means none of the eight controls shows.
    std::string out;
    const std::pair<bool, char> flags[] = {{v.dayLabel, 'D'},      {v.counterList, 'C'}, {v.weekList, 'W'},
                                           {v.weekdayList, 'T'},   {v.monthLabel, 'M'},  {v.monthDayEdit, 'E'},
                                           {v.dayMonthLabel, 'L'}, {v.monthList, 'O'}};
    for (const auto& [on, letter] : flags)
        if (on) out += letter;
    return out;
}

// Reads the form's widgets in the same field order as RuleControlsVisibility, so a live form and
// the pure visibility function compare against the same letter strings. isHidden is used rather
// than isVisible because isVisible is false for every child while the window itself is not shown.
std::string shown(const TRecurringForm& f) {
    return shown(RuleControlsVisibility{!f.DayLabel->isHidden(), !f.CounterComboBox->isHidden(),
                                        !f.WeekComboBox->isHidden(), !f.WeekDayComboBox->isHidden(),
                                        !f.MonthLabel->isHidden(), !f.MonthDayEdit->isHidden(),
                                        !f.DayMonthLabel->isHidden(), !f.MonthComboBox->isHidden()});
}

}  // namespace

TEST(RecurringControls, CounterListMapsToTheCounter) {
    // Indices 0 to 4 map to the same counter, while the last two list entries map to -1 and -2.
    // Each pair is checked both ways, so counterIndex must be the exact inverse of counterValue.
    const std::pair<int, int> pairs[] = {{0, 0}, {1, 1}, {4, 4}, {5, -1}, {6, -2}};
    for (const auto& [index, value] : pairs) {
        EXPECT_EQ(counterValue(index), value);
        EXPECT_EQ(counterIndex(value), index);
    }
}

// A daily rule shows nothing whatever its counter. Weekly shows the weekday, and fortnightly adds
// the week list. Monthly and yearly show the day edit for counter 0, and the weekday list instead
// for any nonzero counter here. Yearly also adds the month list, and an unknown kind shows
// nothing.
TEST(RecurringControls, KindAndCounterChooseTheControls) {
    struct Case {
        int kind, counter;
        std::string shown;
        const char* caption;
    } cases[] = {
        {rkDaily, 0, "", ""},
        {rkDaily, 3, "", ""},
        {rkWeekly, 0, "DT", ""},
        {rkFortnightly, 0, "DWT", ""},
        {rkMonthly, 0, "DCMEL", "eines Monats."},
        {rkMonthly, 5, "DCTML", "eines Monats."},
        {rkYearly, 0, "DCMELO", "im Monat"},
        {rkYearly, 2, "DCTMLO", "im Monat"},
        {-1, 0, "", ""},
    };
    for (const auto& c : cases) {
        const RuleControlsVisibility v = ruleControlsVisibility(c.kind, c.counter);
        EXPECT_EQ(shown(v), c.shown) << c.kind << "/" << c.counter;
        // STREQ compares the caption text, since dayMonthCaption is a plain char pointer.
        EXPECT_STREQ(v.dayMonthCaption, c.caption);
    }
}

class RecurringFormTest : public RecurringTableTest {
protected:
    // When the base fixture skips the backend, nothing else is set up. The fixed clock of 15
    // January 2025, 10:00, makes every expansion count in these tests deterministic.
    void SetUp() override {
        RecurringTableTest::SetUp();
        if (IsSkipped()) return;
        over_ = std::make_unique<SeamOverride>(script);
        script.setNow({2025, 1, 15, 10, 0, 0, 0});
        addUser(7, "anna");
    }
    // Problems the scripted seam collected are reported before the override is removed, and the
    // override goes before the base fixture tears down the database.
    void TearDown() override {
        for (const std::string& p : script.problems()) ADD_FAILURE() << p;
        over_.reset();
        RecurringTableTest::TearDown();
    }

    // The window of anna (user 7) as the main window opens it with these rights.
    std::unique_ptr<TRecurringForm> open(int rights = -1) {
        vok::vcl::UserOrGroup anna;
        anna.id = 7;
        anna.userName = "anna";
        return std::unique_ptr<TRecurringForm>(static_cast<TRecurringForm*>(makeRecurringForm(anna, rights)));
    }
    // Sets the index and then calls ComboBoxChange directly, so the form reacts as it does to a
    // choice the user makes in the list.
    static void choose(QComboBox* list, int index, TRecurringForm& f) {
        list->setCurrentIndex(index);
        f.ComboBoxChange();
    }

    ScriptedSeam script;

private:
    std::unique_ptr<SeamOverride> over_;
};
// Runs every TEST_P below once per backend, and GetParam names the backend in screenshot file
// names.
ORV_BOTH_BACKENDS(RecurringFormTest);

// Rule 3 belongs to user 8, so it must neither be listed nor expanded. The daily count of 366 runs
// from 16.01.2025, the day after the scripted now, through 16.01.2026, which is also the last
// entry shown.
TEST_P(RecurringFormTest, OpeningExpandsTheUsersRulesAndShowsThem) {
    addRule(1, rkMonthly, -1, Fri, 0, 0, "Abrechnung");
    addRule(2, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(3, rkDaily, 0, 0, 0, 0, "Fremd", 8);
    auto f = open();
    EXPECT_EQ(f->windowTitle().toStdString(), "Regelmäßge Termine anna");
    EXPECT_EQ(Tag(f.get()), 73);
    EXPECT_FALSE(f->readOnly);
    EXPECT_EQ(shownRecords(f->RecurringQuery), 2) << "only the user's own rules";
    EXPECT_EQ(count("recurringid = 1"), 13);
    EXPECT_EQ(count("recurringid = 2"), 366);
    EXPECT_EQ(count("recurringid = 3"), 0);
    // Ordered by kind: the daily rule first.
    EXPECT_EQ(shownText(*f->DBGridTitleList, 0, 0).toStdString(), "Standup");
    EXPECT_EQ(f->DBEditLetzterEintrag->text().toStdString(), "16.01.2026");
    EXPECT_TRUE(f->DBEditLetzterEintrag->isReadOnly());
    keptScreenshot(*f, "recurring/rules_" + QString(GetParam()) + ".png");
}

// The list orders match the Weekday numbering and the month numbering, so stored values minus one
// are list indices.
TEST_P(RecurringFormTest, TheWeekdayAndMonthListsNameTheDaysFromSundayAndTheMonthsFromJanuary) {
    auto f = open();
    const auto items = [](const QComboBox& list) {
        std::string out;
        for (int i = 0; i < list.count(); ++i) out += list.itemText(i).toStdString() + ";";
        return out;
    };
    EXPECT_EQ(items(*f->WeekDayComboBox), "Sonntag;Montag;Dienstag;Mittwoch;Donnerstag;Freitag;Samstag;");
    EXPECT_EQ(items(*f->MonthComboBox),
              "Januar;Februar;März;April;Mai;Juni;Juli;August;September;Oktober;November;Dezember;");
}

// Each case gives the stored rule, then the list indices it must show. The repeat index equals the
// kind, the counter index follows counterIndex (-1 gives 5), and weekday and month are their value
// minus one, with -1 for a stored 0. The week list shows the counter only for the fortnightly
// kind.
TEST_P(RecurringFormTest, ShowingARuleSetsListsPickersAndControls) {
    struct Case {
        int kind, counter, weekday, monthDay, month;
        int kindIndex, counterIndex, weekIndex, weekdayIndex, monthIndex;
        std::string shown;
        const char* caption;
    } cases[] = {
        {rkWeekly, 0, Wed, 0, 0, 1, 0, 0, 3, -1, "DT", ""},
        {rkFortnightly, 1, Mon, 0, 0, 2, 1, 1, 1, -1, "DWT", ""},
        {rkMonthly, -1, Fri, 0, 0, 3, 5, -1, 5, -1, "DCTML", "eines Monats."},
        {rkMonthly, 0, 0, 15, 0, 3, 0, 0, -1, -1, "DCMEL", "eines Monats."},
        {rkYearly, -2, Sun, 0, 5, 4, 6, -1, 0, 4, "DCTMLO", "im Monat"},
        {rkYearly, 0, 0, 29, 2, 4, 0, 0, -1, 1, "DCMELO", "im Monat"},
    };
    int id = 0;
    for (const auto& c : cases) addRule(++id, c.kind, c.counter, c.weekday, c.monthDay, c.month, "Regel");
    auto f = open();
    TQuery& q = f->RecurringQuery;
    for (const auto& c : cases) {
        // kind * 10 + counter gives each case a distinct trace label, because every counter here
        // lies between -2 and 1.
        SCOPED_TRACE(c.kind * 10 + c.counter);
        ASSERT_TRUE(q.Locate("WIEDERHOLUNG;ZAEHLER", {FieldValue(c.kind), FieldValue(c.counter)}));
        EXPECT_EQ(f->RepeatComboBox->currentIndex(), c.kindIndex);
        EXPECT_EQ(f->CounterComboBox->currentIndex(), c.counterIndex);
        EXPECT_EQ(f->WeekComboBox->currentIndex(), c.weekIndex);
        EXPECT_EQ(f->WeekDayComboBox->currentIndex(), c.weekdayIndex);
        EXPECT_EQ(f->MonthComboBox->currentIndex(), c.monthIndex);
        // Every rule was added with the same times, so both pickers must show them for every kind.
        EXPECT_EQ(f->sTimePicker->time(), QTime(8, 0));
        EXPECT_EQ(f->eTimePicker->time(), QTime(2, 30));
        EXPECT_EQ(shown(*f), c.shown);
        EXPECT_EQ(f->DayMonthLabel->text().toStdString(), c.caption);
        // Moving to a rule and filling the lists and pickers must not put the query into edit
        // mode.
        EXPECT_EQ(q.State(), dsBrowse) << "showing a rule changes nothing";
    }
    // Moves back to the yearly weekday rule so the screenshot shows the fullest set of controls.
    ASSERT_TRUE(q.Locate("WIEDERHOLUNG;ZAEHLER", {FieldValue(rkYearly), FieldValue(-2)}));
    keptScreenshot(*f, "recurring/yearly_" + QString(GetParam()) + ".png");
}

// The rule shown before the append is the monthly Friday rule, whose counter index 5 and weekday
// index 5 stay in the lists of the new row.
TEST_P(RecurringFormTest, ANewRuleStartsDailyKeepsTheListsAndIsExpandedWhenStored) {
    addRule(4, rkMonthly, -1, Fri, 0, 0, "Abrechnung");
    auto f = open();
    TQuery& q = f->RecurringQuery;
    q.Append();
    // The new ID is one above the highest existing rule, and the user comes from the window.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5);
    EXPECT_EQ(q.FieldByName("USERID").AsInteger(), 7);
    EXPECT_EQ(q.FieldByName("WIEDERHOLUNG").AsInteger(), rkDaily);
    EXPECT_EQ(f->RepeatComboBox->currentIndex(), rkDaily);
    EXPECT_EQ(f->CounterComboBox->currentIndex(), 5) << "the lists keep the rule shown before";
    EXPECT_EQ(f->WeekDayComboBox->currentIndex(), 5);
    EXPECT_EQ(shown(*f), "");
    choose(f->RepeatComboBox, rkWeekly, *f);
    choose(f->WeekDayComboBox, Thu - 1, *f);
    EXPECT_EQ(shown(*f), "DT");
    f->sTimePicker->setTime(QTime(9, 15));
    f->eTimePicker->setTime(QTime(1, 0));
    q.FieldByName("TITLE").AsUtf8("Jour fixe");
    q.Post();
    // The stored row has counter 0 and month 0 although the counter list still showed index 5, so
    // a weekly rule stores only its weekday: 5, for Thursday.
    EXPECT_EQ(rowsOf("select WIEDERHOLUNG, ZAEHLER, WOCHENTAG, MONAT from RECURRING where ID = 5"), "1,0,5,0;");
    // The end picker acts as a duration: 09:15 plus 1:00 gives 10:15. Thursdays from 16.01.2025
    // through 22.01.2026 make 54 rows, and 22.01.2026 is the first Thursday on or after
    // 16.01.2026.
    EXPECT_EQ(count("recurringid = 5 and title = 'Jour fixe'"), 54);
    EXPECT_EQ(rowsOf("select STARTDATE, ENDDATE from orvella where recurringid = 5 and startdate < '2025-01-20'"),
              "16.01.2025 09:15:00,16.01.2025 10:15:00;");
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5) << "the stored rule stays current";
    EXPECT_EQ(f->DBEditLetzterEintrag->text().toStdString(), "22.01.2026");
}

// Expanding from an earlier date leaves rows before the window, and every Post must delete them
// and regenerate only from 16.01.2025. The loop checks that a second change gives the same result.
TEST_P(RecurringFormTest, StoringAChangeRegeneratesTheRulesRowsEveryTime) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    expandRecurringRules(db, 7, vok::Date(1, 12, 2024));  // rows in the past too
    auto f = open();
    TQuery& q = f->RecurringQuery;
    for (const char* title : {"Daily", "Morgenrunde"}) {
        q.Edit();
        q.FieldByName("TITLE").AsUtf8(title);
        q.Post();
        EXPECT_EQ(count("recurringid = 1"), 366) << title;
        EXPECT_EQ(count(("recurringid = 1 and title = '" + std::string(title) + "'").c_str()), 366);
        EXPECT_EQ(count("recurringid = 1 and startdate < '2025-01-16'"), 0) << "past rows went, none came back";
        EXPECT_EQ(lastEntry(1), "2026-01-16 00:00:00.000");
    }
}

// A list change and a picker change each put the rule into edit mode. A cancel must also put the
// lists back to the stored values.
TEST_P(RecurringFormTest, ChangingAListOrAPickerEditsTheRule) {
    addRule(1, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    auto f = open();
    TQuery& q = f->RecurringQuery;
    choose(f->WeekDayComboBox, Tue - 1, *f);
    EXPECT_EQ(q.State(), dsEdit);
    q.Cancel();
    EXPECT_EQ(f->WeekDayComboBox->currentIndex(), Mon - 1) << "a cancel shows the rule again";
    f->sTimePicker->setTime(QTime(7, 45));
    EXPECT_EQ(q.State(), dsEdit);
    // Only the time counts. The date part is the 1899-12-30 zero date of the timestamp.
    EXPECT_EQ(q.FieldByName("UHRZEITANFANG").AsTimestamp(), (Timestamp{1899, 12, 30, 7, 45, 0, 0}));
    q.Post();
    // The first Monday after the scripted now is 20.01.2025, so this is the only row before
    // 21.01.2025.
    EXPECT_EQ(rowsOf("select STARTDATE from orvella where recurringid = 1 and startdate < '2025-01-21'"),
              "20.01.2025 07:45:00;");
}

// A monthly day of empty, 0 or 32 fails, so the accepted day lies in 1 to 31. A weekly rule, or a
// monthly rule with a nonzero counter, needs a weekday. A yearly rule with a valid day still needs
// a month.
TEST_P(RecurringFormTest, MissingDayWeekdayOrMonthKeepsTheRuleInEditMode) {
    struct Case {
        int kind, counterIndex, weekdayIndex, monthIndex;
        const char* monthDay;
        const char* message;
    } cases[] = {
        {rkMonthly, 0, 2, 2, "", "Geben Sie einen Monatstag ein"},
        {rkMonthly, 0, 2, 2, "0", "Geben Sie einen Monatstag ein"},
        {rkMonthly, 0, 2, 2, "32", "Geben Sie einen Monatstag ein"},
        {rkWeekly, 0, -1, 2, "", "Geben Sie einen Wochentag ein"},
        {rkMonthly, 1, -1, 2, "", "Geben Sie einen Wochentag ein"},
        {rkYearly, 0, -1, -1, "10", "Geben Sie einen Monat ein"},
    };
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    auto f = open();
    TQuery& q = f->RecurringQuery;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Kind and counter go through the change handler so the matching controls show, while
        // weekday, month and day are set without it to leave gaps for the checks.
        choose(f->RepeatComboBox, c.kind, *f);
        choose(f->CounterComboBox, c.counterIndex, *f);
        f->WeekDayComboBox->setCurrentIndex(c.weekdayIndex);
        f->MonthComboBox->setCurrentIndex(c.monthIndex);
        q.FieldByName("MONATSTAG").AsUtf8(c.monthDay);
        // Registers the message Post must raise, with its caption and buttons, before Post is
        // called.
        script.expectMessage(c.message, "Fehler", MB_OK);
        EXPECT_THROW(q.Post(), EAbort);
        EXPECT_EQ(q.State(), dsEdit);
        EXPECT_EQ(count("recurringid = 1"), 366) << "nothing stored, nothing deleted";
        // The cancel returns to the stored daily rule, so every case starts from the same row.
        q.Cancel();
    }
}

// 4294967296 is one past the largest 32-bit unsigned value, so the range check must not rely on a
// narrowed copy of the number. None of the values may push an end date past the planner's range.
TEST_P(RecurringFormTest, DurationsAndLeadsBeyondThePlannersDatesAreRefused) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    auto f = open();
    TQuery& q = f->RecurringQuery;
    const struct {
        const char* column;
        const char* value;
    } cases[] = {{"DAUERTAGE", "3000000"}, {"DAUERTAGE", "4294967296"}, {"ALARMBEFORE", "99999999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        q.Edit();
        q.FieldByName(c.column).AsUtf8(c.value);
        script.expectMessage(plannerDateRangeMessage, "Fehler", MB_OK);
        EXPECT_THROW(q.Post(), EAbort);
        EXPECT_EQ(count("recurringid = 1"), 366) << "nothing stored, nothing deleted";
        EXPECT_EQ(count("recurringid = 1 and enddate > '2027-01-01'"), 0);
        q.Cancel();
    }
}

TEST_P(RecurringFormTest, DeletingARuleDeletesItsRows) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(2, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    auto f = open();
    ASSERT_TRUE(f->RecurringQuery.Locate("ID", {FieldValue(1)}));
    f->RecurringQuery.Delete();
    EXPECT_EQ(count("recurringid = 1"), 0);
    EXPECT_EQ(count("recurringid = 2"), 53);
    EXPECT_EQ(rowsOf("select ID from RECURRING"), "2;");
}

// Without the write right the rules are still expanded, but the query refuses changes. List and
// picker changes leave it in browse, and the insert button, the kind list and the pickers are
// disabled.
TEST_P(RecurringFormTest, WithoutTheWriteRightTheRulesAreExpandedAndShownOnly) {
    addRule(1, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    auto f = open(0x10);
    EXPECT_TRUE(f->readOnly);
    EXPECT_EQ(count("recurringid = 1"), 53) << "opening expands the rules whatever the write right says";
    EXPECT_EQ(lastEntry(1), "2026-01-19 00:00:00.000");
    EXPECT_FALSE(f->RecurringQuery.CanModify());
    choose(f->WeekDayComboBox, Tue - 1, *f);
    f->sTimePicker->setTime(QTime(7, 45));
    EXPECT_EQ(f->RecurringQuery.State(), dsBrowse);
    EXPECT_FALSE(f->DBNavigator->buttonEnabled(nbInsert));
    EXPECT_FALSE(f->RepeatComboBox->isEnabled());
    EXPECT_FALSE(f->sTimePicker->isEnabled());
    // The second window, opened with full rights, is destroyed at the end of this statement. Its
    // opening expansion must not duplicate the 53 rows.
    EXPECT_TRUE(open()->RepeatComboBox->isEnabled());
    EXPECT_EQ(count("recurringid = 1"), 53) << "a second opening adds nothing";
}

// showForTyping lets real clicks and keystrokes reach the widgets. Leaving an untitled new rule
// for another row must raise the title message and keep the insert.
TEST_P(RecurringFormTest, ARuleWithoutTitleIsRefusedBeforeAnythingIsStored) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    addRule(2, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    auto f = open();
    showForTyping(*f);
    // "+", no title, then a click on another rule.
    QTest::mouseClick(f->DBNavigator->button(nbInsert), Qt::LeftButton);
    EXPECT_EQ(f->RecurringQuery.State(), dsInsert);
    script.expectMessage(ruleTitleMessage, "Fehler", MB_OK);
    clickCell(*f->DBGridTitleList, rowShowing(*f->DBGridTitleList, 0, "Wochenplan"), 0);
    EXPECT_EQ(f->RecurringQuery.State(), dsInsert) << "the new rule stays for its title";
    // Pending events are processed first, so the grid's current row is compared only after the
    // refused move has been undone.
    settle();
    EXPECT_EQ(f->DBGridTitleList->currentIndex().row(), f->RecurringQuery.BufferIndex()) << "and the grid on it";
    EXPECT_EQ(scalar("select count(*) from RECURRING"), "2");
    EXPECT_EQ(count("title = '' or title is null"), 0);
    keptScreenshot(*f, "recurring/untitled_" + QString(GetParam()) + ".png");
    // With a title, ✓ stores it.
    f->DBEditTitle->setFocus();
    QTest::keyClicks(f->DBEditTitle, "Jour fixe");
    QTest::mouseClick(f->DBNavigator->button(nbPost), Qt::LeftButton);
    EXPECT_EQ(f->RecurringQuery.State(), dsBrowse);
    // The titled rule gets ID 3 and is expanded daily like any new rule.
    EXPECT_EQ(count("recurringid = 3 and title = 'Jour fixe'"), 366);
    // An existing rule whose title is emptied keeps its title and its rows.
    ASSERT_TRUE(f->RecurringQuery.Locate("ID", {FieldValue(1)}));
    f->DBEditTitle->setFocus();
    f->DBEditTitle->selectAll();
    QTest::keyClick(f->DBEditTitle, Qt::Key_Backspace);
    script.expectMessage(ruleTitleMessage, "Fehler", MB_OK);
    QTest::mouseClick(f->DBNavigator->button(nbPost), Qt::LeftButton);
    EXPECT_EQ(f->RecurringQuery.State(), dsEdit);
    EXPECT_EQ(count("recurringid = 1 and title = 'Standup'"), 366) << "nothing deleted, nothing stored";
    EXPECT_EQ(rowsOf("select TITLE from RECURRING where ID = 1"), "Standup;");
}

TEST_P(RecurringFormTest, EscapeDropsANewOrChangedRuleAsCancelDoes) {
    struct Case {
        const char* name;
        std::function<void(TRecurringForm&)> change;
        // The last case presses Escape in the rule list after changing the start picker, so Escape
        // must cancel from outside the edited control too.
        std::function<QWidget*(TRecurringForm&)> where;  // has the cursor when Escape comes
    } cases[] = {
        {"new rule, in the title",
         [](TRecurringForm& f) {
             QTest::mouseClick(f.DBNavigator->button(nbInsert), Qt::LeftButton);
             QTest::keyClicks(f.DBEditTitle, "Neu");
         },
         [](TRecurringForm& f) -> QWidget* { return f.DBEditTitle; }},
        {"changed title, in the title",
         [](TRecurringForm& f) {
             f.DBEditTitle->setFocus();
             QTest::keyClicks(f.DBEditTitle, " neu");
         },
         [](TRecurringForm& f) -> QWidget* { return f.DBEditTitle; }},
        {"changed weekday, in the list",
         [](TRecurringForm& f) {
             f.WeekDayComboBox->setFocus();
             QTest::keyClick(f.WeekDayComboBox, Qt::Key_Down);
         },
         [](TRecurringForm& f) -> QWidget* { return f.WeekDayComboBox; }},
        {"changed start, in the rule list",
         [](TRecurringForm& f) {
             f.sTimePicker->setFocus();
             QTest::keyClick(f.sTimePicker, Qt::Key_Up);
         },
         [](TRecurringForm& f) -> QWidget* { return f.DBGridTitleList; }},
    };
    addRule(1, rkWeekly, 0, Mon, 0, 0, "Wochenplan");
    auto f = open();
    showForTyping(*f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(*f);
        // Each change must have left browse mode, or the Escape would prove nothing.
        ASSERT_NE(f->RecurringQuery.State(), dsBrowse);
        QWidget* target = c.where(*f);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(f->RecurringQuery.State(), dsBrowse);
        EXPECT_EQ(f->DBEditTitle->text().toStdString(), "Wochenplan");
        EXPECT_EQ(f->WeekDayComboBox->currentIndex(), Mon - 1);
        EXPECT_EQ(f->sTimePicker->time(), QTime(8, 0));
        // WOCHENTAG 2 is Monday, so the stored rule is untouched after every case.
        EXPECT_EQ(rowsOf("select ID, TITLE, WOCHENTAG from RECURRING"), "1,Wochenplan,2;");
        EXPECT_EQ(count("recurringid = 1"), 53);
    }
}

// The appointment list of the same user is open next to the rule window. Storing or deleting a
// rule must requery it, so its count changes by the rule's 366 generated rows.
TEST_P(RecurringFormTest, AStoredRuleRequeriesTheUsersAppointmentList) {
    addRule(1, rkDaily, 0, 0, 0, 0, "Standup");
    QMdiArea area;
    MdiChildren children(area);
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    // The window is released from the unique_ptr and passed by raw pointer to the MDI children,
    // together with the list form.
    TRecurringForm* f = open().release();
    auto* list = new TOrvellaForm(editDialog, alarmDialog);
    list->setUser(7, "anna", -1);
    children.add(list);
    children.add(f);
    const int before = shownRecords(list->datesQuery);
    f->RecurringQuery.Append();
    f->RecurringQuery.FieldByName("TITLE").AsUtf8("Neu");
    f->RecurringQuery.Post();
    EXPECT_EQ(shownRecords(list->datesQuery), before + 366);
    f->RecurringQuery.Delete();
    EXPECT_EQ(shownRecords(list->datesQuery), before);
    // closeAll closes both child windows before the area and the dialogs go out of scope.
    children.closeAll();
}
