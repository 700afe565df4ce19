// The users' windows as the main window makes them, on both backends: each gets its Tag and
// title, the application-wide dialogs and its menu in the main menu; closing the planner ends a
// running recording; the file menu opens the chosen user's windows and the projects.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenuBar>
#include <memory>

#include "planner/activities/Activityfrm.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/calendar/Calendarfrm.h"
#include "planner/mainwindow/PlannerForms.h"
#include "platform/app/MdiChildren.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/app/SystemInfo.h"
#include "tests/planner/activities/ActivityTestData.h"
#include "tests/planner/appointments/OrvellaEntries.h"
#include "tests/planner/mainwindow/PlannerFormsTest.h"
#include "tests/planner/mainwindow/madeUserWindow.h"
#include "tests/platform/db/shownRecords.h"

namespace {

// Collects the texts of the main menu bar's top-level actions, so a test can check that a made
// window has put its own menu into the main window's bar.
QStringList menusOf(TMainForm& main) {
    QStringList menus;
    for (QAction* a : main.menuBar()->actions()) menus << a->text();
    return menus;
}

}  // namespace

// Appointments and the calendar of anna (7).
class MadeAppointmentWindowsTest : public OrvellaTest {
protected:
    // When the base skips this backend, nothing else is made; PlannerForms is made only after the
    // planners' connection is chosen.
    void SetUp() override {
        OrvellaTest::SetUp();
        if (IsSkipped()) return;
        usePlannersConnection();
        planner_ = std::make_unique<PlannerForms>();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            // The streamed front() is evaluated only when the expectation fails, that is when
            // problems() is not empty, so it never reads an empty list.
            EXPECT_TRUE(script.problems().empty()) << script.problems().front();
        }
        // The forms go before the base tears down, so no window outlives the fixture's database.
        planner_.reset();
        OrvellaTest::TearDown();
    }

    std::unique_ptr<PlannerForms> planner_;
};
ORV_BOTH_BACKENDS(MadeAppointmentWindowsTest);

// Now is 12:00 on March 4, and the entry runs from 11:00 to 13:00 with its alarm at 10:00, so the
// timer tick at 95 finds an alarm already past.
TEST_P(MadeAppointmentWindowsTest, TheAppointmentListGetsTheSharedDialogsAndItsMenu) {
    script.setNow(march(4, 12));
    add({.id = 1, .title = "Termin", .start = march(4, 11), .end = march(4, 13), .alarm = march(4, 10)});
    // The caller owns what madeUserWindow returns; handing it to the main window's children comes
    // before the menu check at 87.
    auto* made = madeUserWindow<TOrvellaForm>(*planner_->MainForm, wkAppointments, 7, "anna", 0x3);
    ASSERT_NE(made, nullptr);
    planner_->MainForm->children.add(made);
    // Tag and title both carry the user, here 7 and "anna".
    EXPECT_EQ(Tag(made), 74);
    EXPECT_EQ(made->windowTitle(), "Termine anna");
    // One entry was added, so the user's query shows exactly one row, and it is that entry.
    EXPECT_EQ(shownRecords(made->datesQuery), 1);
    EXPECT_EQ(made->datesQuery.FieldByName("Title").AsUtf8(), "Termin");
    EXPECT_TRUE(menusOf(*planner_->MainForm).contains("&Termin"))
        << menusOf(*planner_->MainForm).join(",").toStdString();

    // The callback checks that the dialog shown is the planner's shared EditDateDialog, not one of
    // the window's own.
    script.expectModal("Neuer Termin", mrCancel,
                       [&](QDialog& shown) { EXPECT_EQ(&shown, planner_->EditDateDialog.get()); });
    made->NeuerTerminClick();
    // The dialog title carries the entry's title, and it must be the planner's shared AlarmDialog.
    script.expectModal("Überfällig: Termin", mrCancel,
                       [&](QDialog& shown) { EXPECT_EQ(&shown, planner_->AlarmDialog.get()); });
    made->theTimerTimer();
}

TEST_P(MadeAppointmentWindowsTest, TheCalendarEditsWithThePlannersEditDialog) {
    // Now is 08:00, an hour before the 09:00–10:00 meeting on the same day.
    script.setNow(Timestamp{2025, 12, 10, 8, 0, 0, 0});
    add({.id = 1, .title = "Besprechung", .start = {2025, 12, 10, 9, 0, 0, 0}, .end = {2025, 12, 10, 10, 0, 0, 0}});
    auto* form = madeUserWindow<TCalendarForm>(*planner_->MainForm, wkCalendar, 7, "anna", 0x3);
    ASSERT_NE(form, nullptr);
    // The calendar is not handed to the main window's children; this pointer deletes it at the end
    // of the test.
    std::unique_ptr<QWidget> window(form);
    EXPECT_EQ(Tag(form), 72);
    // The meeting shows in cell (1, 18), the same row the double-click at 108 uses to reach the
    // edit dialog.
    EXPECT_EQ(form->DayView->Cells(1, 18).toStdString(), "Besprechung");
    script.expectModal("Termin bearbeiten", mrCancel,
                       [&](QDialog& shown) { EXPECT_EQ(&shown, planner_->EditDateDialog.get()); });
    form->DayViewDblClick(18);
}

// The activities of maria (1).
class MadeActivityWindowTest : public ActivityDbTest {
protected:
    void SetUp() override {
        ActivityDbTest::SetUp();
        if (IsSkipped()) return;
        // Maria's tasks are in the database before the planner and its windows are made.
        addMariasTasks();
        usePlannersConnection();
        planner_ = std::make_unique<PlannerForms>();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            EXPECT_TRUE(script_.problems().empty()) << script_.problems().front();
        }
        planner_.reset();
        ActivityDbTest::TearDown();
    }

    // Makes maria's (1) activity window with the given rights; the caller owns the result, and it
    // is null when no maker of that kind exists.
    TActivityForm* made(int rights) {
        return madeUserWindow<TActivityForm>(*planner_->MainForm, wkActivities, 1, "maria", rights);
    }

    // The seam and its override are declared before the application and the planner, so they are
    // made first and destroyed last.
    ScriptedSeam script_;
    SeamOverride over_{script_};
    TApplication application_;
    std::unique_ptr<PlannerForms> planner_;
};
ORV_BOTH_BACKENDS(MadeActivityWindowTest);

TEST_P(MadeActivityWindowTest, ItGetsThePlannersDialogsAndItsMenu) {
    // The user's last task is 17 before the window is made, so an automatic start has a task to
    // record on.
    exec("update user_tab set lasttask = 17 where id = 1");
    // The setting is changed before the window is made, because the window is expected to read it
    // when it is made.
    planner_->SetupDialog->AutoActivityCheckBox->setChecked(true);
    TActivityForm* window = made(0x300);
    ASSERT_NE(window, nullptr);
    planner_->MainForm->children.add(window);
    EXPECT_EQ(Tag(window), 11);
    EXPECT_EQ(window->recordingId, 2) << "the automatic start follows the settings dialog";
    EXPECT_TRUE(menusOf(*planner_->MainForm).contains("&Tätigkeiten"))
        << menusOf(*planner_->MainForm).join(",").toStdString();
    script_.expectModal("Export Stundenabrechnung", mrCancel,
                        [&](QDialog& shown) { EXPECT_EQ(&shown, planner_->ExportActivitiesDialog.get()); });
    window->ExportProtocolClick();
    // Stops the recording the window started on its own.
    window->StopButtonClick();

    // With rights 0x100 instead of 0x300, the window is read-only and starts no recording (-1);
    // this pointer owns it, since it is never handed to the children.
    std::unique_ptr<TActivityForm> readOnly(made(0x100));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(readOnly->readOnly);
    EXPECT_EQ(readOnly->recordingId, -1);
}

TEST_P(MadeActivityWindowTest, ClosingThePlannerEndsARunningRecordingBeforeTheDatabaseCloses) {
    TActivityForm* window = made(0x300);
    ASSERT_NE(window, nullptr);
    planner_->MainForm->children.add(window);
    // The recording starts at 09:00 and the planner closes at 09:45, so the stored row must end at
    // the moment of the close: "18 09:00:00.000-09:45:00.000".
    script_.setNow(at(3, 9, 0));
    window->StartButtonClick();
    script_.setNow(at(3, 9, 45));
    planner_->MainForm->close();
    EXPECT_EQ(row(2), "18 09:00:00.000-09:45:00.000");
}

// The file menu's two commands in the planner as the program entry makes it.
class UserMenuTest : public PlannerFormsTest {};
// Uses PlannerFormsTest, whose main() is the planner as the program entry makes it.
ORV_BOTH_BACKENDS(UserMenuTest);

TEST_P(UserMenuTest, TheChosenUsersWindowsOpenAndTheProjectsShow) {
    // The system user logs in automatically, as a system administrator.
    auto q = query({"insert into user_tab (id, type, username, permissions) values (1, 0, :name, 9)"});
    // The name is the system user's own, so login() at 184 needs no login dialog.
    q->ParamByName("name").AsString(GetWindowsUserName());
    q->ExecSQL();
    exec("insert into user_tab (id, type, username, permissions) values (3, 0, 'maria', 1)");
    ScriptedSeam script;
    SeamOverride over(script);
    main().login();
    ASSERT_NE(main().loggedInUser(), nullptr);
    // The two expectations are consumed in order: the first trigger cancels the user dialog, the
    // second picks maria (3) by locating her row and double-clicking it.
    script.expectModal("User & Groups", mrCancel);
    script.expectModal("User & Groups", mrOk, [](QDialog& dialog) {
        auto& d = static_cast<TUserDialog&>(dialog);
        ASSERT_TRUE(d.TableUser.Locate("ID", {FieldValue(3)}));
        d.DBGridUserDblClick();
    });
    script.expectModal("Projekte", mrOk);
    ASSERT_TRUE(main().FileUser->isEnabled());
    main().FileUser->trigger();
    // After the cancel, no appointment list for user 3 is among the children.
    EXPECT_EQ(main().children.find<TOrvellaForm>(3), nullptr) << "cancelled: nothing opens";
    main().FileUser->trigger();
    EXPECT_NE(main().children.find<TOrvellaForm>(3), nullptr) << "the chosen user's list opens";
    // Expects the projects dialog, confirmed with OK; any unmet or unexpected modal shows up in
    // problems().
    main().Projekte1->trigger();
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
}
