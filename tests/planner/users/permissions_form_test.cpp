// The permissions form on both backends: only the logged-in user's own grants, new rows, and
// the radio groups reading and writing the rights bits of the current row.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QToolButton>

#include "planner/users/Permissionsfrm.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/db/shownRecords.h"
#include "tests/platform/users/UserTableTest.h"

// Anna (7) grants rights to bert (8) and to the group team (9), and bert grants rights back to
// anna. Anna is the logged-in user, so only her two grants may reach the form.
class PermissionsFormTest : public UserTableTest {
protected:
    void SetUp() override {
        UserTableTest::SetUp();
        // On a skipped backend nothing is added.
        if (IsSkipped()) return;
        addUser(7, "anna");
        addUser(8, "bert");
        addGroup(9, "team");
        grant(7, 8, 0x131);
        grant(7, 9, 0x1);
        // This is the grant the form must hide, because the logged-in user set below is 7.
        grant(8, 7, 0x333);
        vok::vcl::currentUser.id = 7;
    }

    // Created with the fixture but shown only by the grid test, whose scripted modal callback
    // reaches it through this member.
    std::unique_ptr<TPermissionsForm> shown = std::make_unique<TPermissionsForm>();

    // Runs the form as shown; act works on it while it is open.
    void whileShown(const std::function<void(TPermissionsForm&)>& act) {
        // Each call gets a fresh form. The scripted seam answers its modal run with mrOk once act
        // has run, so ShowModal returns instead of waiting for input.
        TPermissionsForm form;
        ScriptedSeam script;
        SeamOverride over(script);
        script.expectModal("Rechte", mrOk, [&](QDialog&) { act(form); });
        form.ShowModal();
        // The grants table must be closed again by the time the form has closed.
        EXPECT_FALSE(form.TableACLs.Active()) << "closed with the form";
    }
    // The level each group shows, in the order of the groups: the place of its checked button
    // ("Kein Recht" 0, "Lesen" 1, "Schreiben" 2), '-' when none is checked.
    static std::string levels(TPermissionsForm& f) {
        std::string out;
        for (QGroupBox* group : {f.RadioGroupOrvellas, f.RadioGroupRecurring, f.RadioGroupActivities}) {
            const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
            char shown = '-';
            // Buttons are counted in the order findChildren yields them; if several were checked,
            // the last one wins.
            for (qsizetype i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isChecked()) shown = static_cast<char>('0' + i);
            out += shown;
        }
        return out;
    }
};
ORV_BOTH_BACKENDS(PermissionsFormTest);

TEST_P(PermissionsFormTest, ShowsOnlyTheOwnGrantsWithTheirLevels) {
    whileShown([](TPermissionsForm& f) {
        TTable& t = f.TableACLs;
        // Two rows: the grants anna gave to bert and to team.
        ASSERT_EQ(shownRecords(t), 2);
        std::map<std::string, std::string> shown;
        for (t.First(); !t.Eof(); t.Next()) {
            EXPECT_EQ(t.FieldByName("ORVELLAR_ID").AsInteger(), 7);
            shown[t.FieldByName("USERNAME").AsUtf8()] = levels(f);
        }
        // The levels follow from the stored bits: bert's 0x131 reads as Lesen, Schreiben, Lesen
        // ("121"), and team's 0x1 as "100".
        EXPECT_EQ(shown, (std::map<std::string, std::string>{{"bert", "121"}, {"team", "100"}}));
    });
}

TEST_P(PermissionsFormTest, ChoosingALevelReplacesOnlyItsGroupsBits) {
    whileShown([](TPermissionsForm& f) {
        ASSERT_TRUE(f.TableACLs.Locate("USER_ID", {FieldValue(8)}));
        // Clearing the recurring level on bert's 0x131 grant starts an edit and leaves 0x101,
        // which is the 257 checked below.
        f.RadioGroupClick(RightsGroup::Recurring, levelNone);
        EXPECT_EQ(f.TableACLs.State(), dsEdit);
        f.TableACLs.Post();
        // Choosing the level a group already shows starts no edit.
        f.RadioGroupClick(RightsGroup::Activities, levelRead);  // the level it has: nothing happens
        EXPECT_EQ(f.TableACLs.State(), dsBrowse);
    });
    // Bert's grant to anna (819, 0x333) must come through unchanged.
    EXPECT_EQ(rowsOf("select orvellar_id, user_id, permissions from acls order by orvellar_id, user_id"),
              "7,8,257;7,9,1;8,7,819;");
}

TEST_P(PermissionsFormTest, ANewRowBelongsToTheLoggedInUserWithNoRights) {
    whileShown([](TPermissionsForm& f) {
        f.TableACLs.Append();
        // A fresh row shows no level in any group.
        EXPECT_EQ(levels(f), "000");
        EXPECT_EQ(f.TableACLs.FieldByName("ORVELLAR_ID").AsInteger(), 7);
        EXPECT_EQ(f.TableACLs.FieldByName("PERMISSIONS").AsInteger(), 0);
        f.TableACLs.FieldByName("USERNAME").AsUtf8("anna");
        // Write on the appointments group gives 3, stored as the 7,3 row below.
        f.RadioGroupClick(RightsGroup::Appointments, levelWrite);
        f.TableACLs.Post();
    });
    EXPECT_EQ(rowsOf("select user_id, permissions from acls where orvellar_id = 7 order by user_id"), "7,3;8,305;9,1;");
}

TEST_P(PermissionsFormTest, RightsAreGrantedChangedAndTakenBackThroughTheGrid) {
    addUser(10, "carla");
    addUser(11, "dora");
    ScriptedSeam script;
    SeamOverride over(script);
    script.expectModal("Rechte", mrOk, [&](QDialog&) {
        TPermissionsForm& f = *shown;
        // The form must be visible and focused for the simulated keys and clicks to reach its
        // widgets.
        showForTyping(f);
        TDBGrid& grid = *f.DBGrid1;
        auto button = [&](TNavigateBtn b) {
            QTest::mouseClick(f.DBNavigator->button(b), Qt::LeftButton);
            settle();
        };
        auto level = [&](QGroupBox* group, const char* caption) {
            for (QRadioButton* r : group->findChildren<QRadioButton*>())
                if (r->text() == QString::fromUtf8(caption)) QTest::mouseClick(r, Qt::LeftButton);
            settle();
        };
        // Granting: "+", the receiver's first letter, Enter; then a level, posted with the navigator.
        button(nbInsert);
        // The first letter picks carla (10) in the cell's list, and Enter posts the row, so the
        // table is back in browse before a level is chosen.
        typeAndEnter("c");
        EXPECT_EQ(f.TableACLs.State(), dsBrowse);
        EXPECT_EQ(shownText(grid, grid.currentIndex().row(), 0), "carla");
        level(f.RadioGroupOrvellas, "Schreiben");
        button(nbPost);
        // Changing who receives a grant: the cell's drop-down.
        clickCell(grid, rowShowing(grid, 0, "team"), 0);
        EXPECT_EQ(levels(f), "100");
        press(Qt::Key_F2);
        typeAndEnter("d");
        // Taking one back.
        clickCell(grid, rowShowing(grid, 0, "bert"), 0);
        // The delete asks for confirmation; the script answers with IDOK, so the row goes.
        script.expectMessage("Datensatz löschen?", "Bestätigen", MB_OKCANCEL | MB_ICONQUESTION, IDOK);
        button(nbDelete);
        EXPECT_EQ(rowShowing(grid, 0, "bert"), -1);
    });
    shown->ShowModal();
    // The message naming the first problem is evaluated only when the check fails, that is, only
    // when the list is not empty.
    EXPECT_TRUE(script.problems().empty()) << script.problems().front();
    // Carla has write on the first group (3), team's grant now belongs to dora, bert's grant is
    // gone, and bert's own grant to anna is untouched.
    EXPECT_EQ(rowsOf("select orvellar_id, user_id, permissions from acls order by orvellar_id, user_id"),
              "7,10,3;7,11,1;8,7,819;");
}
