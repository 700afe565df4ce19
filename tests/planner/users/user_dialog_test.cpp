// The user and group dialog on both backends: what the logged-in user's administration bits
// let him change, the permission boxes, new rows, the delete guard, group members, and
// choosing a row.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QToolButton>

#include "planner/users/UserDlg.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/users/UserTableTest.h"

// Every showing logs in as chef (2) with bits chosen by the test. The seed has four users, two
// groups and maria as the only member of team.
class UserDialogTest : public UserTableTest {
protected:
    void SetUp() override {
        UserTableTest::SetUp();
        if (IsSkipped()) return;
        // The third argument holds the administration bits behind the boxes: login 0x1, group
        // admin 0x2, user admin 0x4, system admin 0x8. So admin (0x9) shows "1001".
        addUser(1, "admin", 0x9);
        addUser(2, "chef", 0x5);
        addUser(3, "maria", 0x1);
        addUser(4, "gast", 0x1);
        addGroup(10, "team");
        addGroup(11, "vertrieb");
        member(10, 3);
    }
    // Each problem the scripted seam recorded during the test becomes a failure.
    void TearDown() override {
        if (!IsSkipped()) {
            for (const auto& p : script.problems()) ADD_FAILURE() << p;
        }
        UserTableTest::TearDown();
    }

    // Runs the dialog for a logged-in user with these permissions; act works on it while shown.
    TModalResult whileShown(int permissions, const std::function<void(TUserDialog&)>& act, TModalResult result = mrOk) {
        // The dialog judges rights by these bits, not by chef's stored 0x5: with 0x1, the users
        // are not writable.
        vok::vcl::currentUser.id = 2;
        vok::vcl::currentUser.permissions = permissions;
        SeamOverride over(script);
        // One member dialog serves every showing within a test, so state that a showing does not
        // reset carries over to the next.
        script.expectModal("User & Groups", result, [&](QDialog&) { act(dialog); });
        const TModalResult r = dialog.execute(db);
        // All four datasets must be closed once execute returns, whatever the result.
        EXPECT_FALSE(dialog.TableUser.Active() || dialog.TableMember.Active() || dialog.QueryAll.Active() ||
                     dialog.QueryGroups.Active())
            << "closed with the dialog";
        return r;
    }
    // Walks from the first row to the end and leaves the cursor past the last row, so callers that
    // need a row afterwards locate it again.
    static std::string names(TDataSet& ds, const char* field = "USERNAME") {
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName(field).AsUtf8() + ";";
        return out;
    }
    // One character per box, in the order login, group admin, user admin, system admin.
    static std::string boxes(TUserDialog& d) {
        std::string out;
        for (QCheckBox* b : {d.CheckBoxLogin, d.CheckBoxGroupAdmin, d.CheckBoxUserAdmin, d.CheckBoxSystemAdmin})
            out += b->isChecked() ? '1' : '0';
        return out;
    }
    // Searches only the rows the current list holds, users or groups.
    static bool locate(TUserDialog& d, int id) { return d.TableUser.Locate("ID", {FieldValue(id)}); }

    // Declared before the dialog, so the dialog is destroyed first and the script outlives it.
    ScriptedSeam script;
    TUserDialog dialog;
};
ORV_BOTH_BACKENDS(UserDialogTest);

TEST_P(UserDialogTest, AdministrationBitsDecideWhatCanBeChanged) {
    // The group admin bit alone opens the groups. The user admin bit opens the users and the login
    // box. Only the system admin bit opens everything, including the three admin boxes.
    struct Case {
        int permissions;
        bool usersWritable, loginBox, adminBoxes, groupsWritable;
    } cases[] = {
        {0x1, false, false, false, false}, {0x2, false, false, false, true}, {0x4, true, true, false, false},
        {0x8, true, true, true, true},     {0x5, true, true, false, false},
    };
    for (const auto& c : cases) {
        whileShown(c.permissions, [&](TUserDialog& d) {
            EXPECT_EQ(names(d.TableUser), "admin;chef;gast;maria;") << "users by name";
            EXPECT_EQ(d.TableUser.CanModify(), c.usersWritable) << c.permissions;
            EXPECT_EQ(d.CheckBoxLogin->isEnabled(), c.loginBox) << c.permissions;
            for (QCheckBox* b : {d.CheckBoxGroupAdmin, d.CheckBoxUserAdmin, d.CheckBoxSystemAdmin})
                EXPECT_EQ(b->isEnabled(), c.adminBoxes) << c.permissions;
            EXPECT_EQ(d.PageControl->currentWidget(), d.TabSheetUser);
            EXPECT_TRUE(d.PageControl->isTabVisible(0));
            EXPECT_FALSE(d.PageControl->isTabVisible(1));
            EXPECT_FALSE(d.TableMember.Active());

            // Switching to the groups lists only the groups, shows the group tab with its member
            // list, and hides the user tab.
            d.BitBtnGroupsClick();
            EXPECT_EQ(names(d.TableUser), "team;vertrieb;");
            EXPECT_EQ(d.TableUser.CanModify(), c.groupsWritable) << c.permissions;
            EXPECT_EQ(d.TableMember.CanModify(), c.groupsWritable) << c.permissions;
            EXPECT_EQ(d.PageControl->currentWidget(), d.TabSheetGroup);
            EXPECT_FALSE(d.PageControl->isTabVisible(0));
            EXPECT_TRUE(d.PageControl->isTabVisible(1));
        });
    }
}

TEST_P(UserDialogTest, TheBoxesShowAndStoreTheFourBits) {
    // A null column must read as no bits. Since gast is never edited here, the column stays null
    // (the "4," below).
    exec("update user_tab set permissions = null where id = 4");
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 1));
        EXPECT_EQ(boxes(d), "1001");
        ASSERT_TRUE(locate(d, 4));
        EXPECT_EQ(boxes(d), "0000") << "null counts as no bit";
        ASSERT_TRUE(locate(d, 3));
        // Maria's 0x1 gains user admin, giving 0x5. The next two clicks turn login off and group
        // admin on, 0x5 - 0x1 + 0x2 = 0x6, which is the 6 expected below.
        d.CheckBoxUserAdmin->click();
        EXPECT_EQ(d.TableUser.State(), dsEdit) << "a click starts editing";
        d.TableUser.Post();
        d.CheckBoxLogin->click();
        d.CheckBoxGroupAdmin->click();
        d.TableUser.Post();
    });
    EXPECT_EQ(rowsOf("select id, permissions from user_tab where id in (3, 4) order by id"), "3,6;4,;");
}

TEST_P(UserDialogTest, StoringThroughTheDialogKeepsOnlyTheFourBits) {
    whileShown(0x4, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 4));
        // As user admin only, the system admin box is disabled, so the click neither ticks it nor
        // edits.
        d.CheckBoxSystemAdmin->click();
        EXPECT_EQ(d.TableUser.State(), dsBrowse) << "a disabled box neither changes nor edits";
        EXPECT_EQ(boxes(d), "1000");
    });
    // All bits set in the column must show all four boxes ticked.
    exec("update user_tab set permissions = -1 where id = 4");
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 4));
        EXPECT_EQ(boxes(d), "1111");
        d.TableUser.Edit();
        d.TableUser.FieldByName("LASTNAME").AsUtf8("Gast");
        // Changing only the last name still stores the permissions cut to the four bits: -1
        // becomes 15.
        d.TableUser.Post();
    });
    EXPECT_EQ(rowsOf("select permissions, lastname from user_tab where id = 4"), "15,Gast;");
}

TEST_P(UserDialogTest, NewRowsTakeTheNextIdAndTheListedType) {
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 1));
        d.TableUser.Append();
        EXPECT_EQ(boxes(d), "0000") << "a new user starts without permissions";
        // The seed's ids run to 11, so the next row gets 12.
        EXPECT_EQ(d.TableUser.FieldByName("ID").AsInteger(), 12);
        d.TableUser.FieldByName("USERNAME").AsUtf8("neu");
        d.TableUser.Post();
        // Posting refreshes the member candidates, which list users and groups together by name.
        EXPECT_EQ(names(d.QueryAll), "admin;chef;gast;maria;neu;team;vertrieb;") << "the member list knows him";

        d.BitBtnGroupsClick();
        d.TableUser.Append();
        d.TableUser.FieldByName("USERNAME").AsUtf8("einkauf");
        d.TableUser.Post();
        // The group list takes the new group as well; its column is read under the lowercase name.
        EXPECT_EQ(names(d.QueryGroups, "username"), "einkauf;team;vertrieb;") << "the department list knows it";

        d.TableUser.Append();
        // A row without a name is refused with a database error. Cancel then leaves insert mode
        // before the showing ends.
        EXPECT_THROW(d.TableUser.Post(), EDatabaseError) << "a row needs its name";
        d.TableUser.Cancel();
    });
    // Type 0 is the row added from the user list and 1 the row added from the group list; both
    // start with 0 bits.
    EXPECT_EQ(rowsOf("select id, type, username, permissions from user_tab where id > 11 order by id"),
              "12,0,neu,0;13,1,einkauf,0;");
}

TEST_P(UserDialogTest, OnlyASystemAdministratorDeletesOne) {
    // Vertrieb gets the system admin bit, so the case below shows that a group's bits do not
    // protect it.
    exec("update user_tab set permissions = 8 where id = 11");
    struct Case {
        int permissions;
        bool groups;
        int id;
        bool refused;
    } cases[] = {
        {0x4, false, 1, true},   // a user administrator cannot delete a system administrator
        {0x4, false, 4, false},  // but a plain user
        {0x2, true, 11, false},  // a group is no system administrator, whatever its bits
        {0x8, false, 1, false},  // a system administrator deletes anyone
    };
    for (const auto& c : cases) {
        whileShown(c.permissions, [&](TUserDialog& d) {
            if (c.groups) d.BitBtnGroupsClick();
            ASSERT_TRUE(locate(d, c.id));
            if (c.refused) {
                // A refused delete must throw exactly this message; reaching the next line means
                // the row went.
                try {
                    d.TableUser.Delete();
                    ADD_FAILURE() << "deleted " << c.id;
                } catch (const Exception& e) {
                    EXPECT_EQ(e.Message(), "Permission Denied");
                }
            } else {
                d.TableUser.Delete();
            }
        });
        // Counted after the dialog closed, so a refused delete must have left its row in the
        // table.
        EXPECT_EQ(scalar(("select count(*) from user_tab where id = " + std::to_string(c.id)).c_str()),
                  c.refused ? "1" : "0")
            << c.permissions << " deleting " << c.id;
    }
}

TEST_P(UserDialogTest, MembersAreListedAndAddedUnderTheChosenGroup) {
    whileShown(0x2, [&](TUserDialog& d) {
        d.BitBtnGroupsClick();
        ASSERT_TRUE(locate(d, 10));
        EXPECT_EQ(names(d.TableMember, "MEMBERNAME"), "maria;");
        // The member goes under the group at the cursor. Id 11 is vertrieb, so a group can be a
        // member too.
        d.TableMember.Append();
        d.TableMember.FieldByName("MEMBER_ID").AsInteger(11);
        d.TableMember.Post();
        // Moving to vertrieb refilters the member list, which has no one there.
        ASSERT_TRUE(locate(d, 11));
        EXPECT_EQ(names(d.TableMember, "MEMBERNAME"), "") << "the members follow the group";
    });
    EXPECT_EQ(rowsOf("select group_id, member_id from u_member order by member_id"), "10,3;10,11;");
}

TEST_P(UserDialogTest, MembersAreAddedChangedAndRemovedThroughTheGrid) {
    whileShown(0x2, [&](TUserDialog& d) {
        showForTyping(d);
        QTest::mouseClick(d.BitBtnGroups, Qt::LeftButton);
        clickCell(*d.DBGridUser, rowShowing(*d.DBGridUser, 0, "team"), 0);
        TDBGrid& members = *d.DBGridMember;
        auto button = [&](TNavigateBtn b) {
            QTest::mouseClick(d.DBNavigatorMember->button(b), Qt::LeftButton);
            settle();
        };
        button(nbInsert);
        // In a fresh member row, "g" picks gast and Enter posts it.
        typeAndEnter("g");
        clickCell(members, rowShowing(members, 0, "maria"), 0);
        press(Qt::Key_F2);
        // Maria's membership moves to vertrieb through the cell's drop-down, and Enter leaves the
        // table in browse.
        typeAndEnter("v");
        EXPECT_EQ(d.TableMember.State(), dsBrowse);
        // The confirmation is expected before the delete button is clicked, and the script answers
        // IDOK.
        script.expectMessage("Datensatz löschen?", "Bestätigen", MB_OKCANCEL | MB_ICONQUESTION, IDOK);
        clickCell(members, rowShowing(members, 0, "gast"), 0);
        button(nbDelete);
        EXPECT_EQ(names(d.TableMember, "MEMBERNAME"), "vertrieb;");
    });
    // Only vertrieb's membership in team remains: gast's row was deleted and maria's became
    // vertrieb's.
    EXPECT_EQ(rowsOf("select group_id, member_id from u_member order by member_id"), "10,11;");
}

TEST_P(UserDialogTest, EnterInAFieldStoresTheRowAndKeepsTheDialogOpen) {
    whileShown(0x8, [&](TUserDialog& d) {
        showForTyping(d);
        QTest::mouseClick(d.DBNavigatorUser->button(nbInsert), Qt::LeftButton);
        settle();
        EXPECT_TRUE(d.DBEditUsername->hasFocus()) << "the name is where a new row's typing goes";
        // Enter posts the new row without closing the dialog.
        typeAndEnter("neu");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.TableUser.Active());
        EXPECT_EQ(d.TableUser.State(), dsBrowse);
        // Neither list button may be a default or auto-default button, or Enter in a field would
        // press it.
        for (QPushButton* list : {d.BitBtnUsers, d.BitBtnGroups})
            EXPECT_FALSE(list->isDefault() || list->autoDefault());

        // The same in a field of the user page, on a row being changed.
        clickCell(*d.DBGridUser, rowShowing(*d.DBGridUser, 0, "gast"), 0);
        // On an existing row, typing into the last name starts the edit and Enter posts it.
        d.DBEditLastName->setFocus();
        typeAndEnter("Gastmann");
        EXPECT_EQ(d.TableUser.State(), dsBrowse);
    });
    // The new user keeps a null last name, read as empty.
    EXPECT_EQ(rowsOf("select username, lastname from user_tab where id in (4, 12) order by id"), "gast,Gastmann;neu,;");
}

TEST_P(UserDialogTest, ADoubleClickChoosesTheRowAndClosingChoosesNothing) {
    EXPECT_EQ(whileShown(0x1,
                         [](TUserDialog& d) {
                             // Even with only the login bit, the groups can be listed and one
                             // chosen.
                             d.BitBtnGroupsClick();
                             ASSERT_TRUE(locate(d, 11));
                             d.DBGridUserDblClick();
                         }),
              mrOk);
    // The chosen id outlives the close for the caller to read.
    EXPECT_EQ(dialog.selectedId(), 11);
    EXPECT_EQ(whileShown(
                  0x1, [](TUserDialog&) {}, mrCancel),
              mrCancel);
    // A cancelled showing chooses nothing, and the previous showing's choice is not kept.
    EXPECT_EQ(dialog.selectedId(), 0) << "each showing starts without a choice";
}

TEST_P(UserDialogTest, ScreenshotsShowTheUsersThenTheGroups) {
    // Reads the text the grid shows in its first column, row by row, so it checks what is on
    // screen rather than the dataset.
    const auto listed = [](TUserDialog& d) {
        std::string out;
        for (int row = 0; row < d.DBGridUser->model()->rowCount(); ++row)
            out += shownText(*d.DBGridUser, row, 0).toStdString() + ";";
        return out;
    };
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 1));
        // The checks that follow confirm what the kept picture shows.
        keptScreenshot(d, "exchange/userdlg-users.png");
        EXPECT_EQ(listed(d), "admin;chef;gast;maria;");
        EXPECT_EQ(d.PageControl->currentWidget(), d.TabSheetUser);
        EXPECT_EQ(d.DBEditUsername->text().toStdString(), "admin");
        EXPECT_EQ(boxes(d), "1001");
        d.BitBtnGroupsClick();
        ASSERT_TRUE(locate(d, 10));
        keptScreenshot(d, "exchange/userdlg-groups.png");
        EXPECT_EQ(listed(d), "team;vertrieb;");
        EXPECT_EQ(d.PageControl->currentWidget(), d.TabSheetGroup);
    });
}

TEST_P(UserDialogTest, DeletingARowTakesWhatNamesItAndANewRowInheritsNothing) {
    addUser(12, "alt", 0x1);
    addGroup(13, "projekt");
    // Grants, memberships, rights rows and a department all name user 12 or group 13, so the
    // deletes must clear each of these tables.
    grant(12, 3, 0x33);   // alt lets maria see his data
    grant(3, 12, 0x3);    // maria lets alt write her appointments
    grant(3, 13, 0x300);  // and the group her activities
    member(10, 12);
    member(13, 4);
    exec("insert into u_rights (user_id, group_id) values (12, 10)");
    exec("insert into u_rights (user_id, group_id) values (4, 13)");
    exec("update user_tab set department = 13 where id = 3");
    // Alt's appointment stays in the table after him.
    exec(
        "insert into orvella (id, userid, title, startdate, enddate) values (1, 12, 'alt', "
        "'2024-03-01 08:00:00', '2024-03-01 09:00:00')");
    // Checks that the button is enabled before clicking it. A failed ASSERT returns only from this
    // lambda, so the showing goes on.
    auto click = [](TDBNavigator* navigator, TNavigateBtn button) {
        ASSERT_TRUE(navigator->buttonEnabled(button)) << button;
        QTest::mouseClick(navigator->button(button), Qt::LeftButton);
    };
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 12));
        script.expectMessage("Datensatz l\xc3\xb6schen?", "Best\xc3\xa4tigen", MB_OKCANCEL | MB_ICONQUESTION);
        click(d.DBNavigatorUser, nbDelete);
        QTest::mouseClick(d.BitBtnGroups, Qt::LeftButton);
        ASSERT_TRUE(locate(d, 13));
        script.expectMessage("Datensatz l\xc3\xb6schen?", "Best\xc3\xa4tigen", MB_OKCANCEL | MB_ICONQUESTION);
        click(d.DBNavigatorUser, nbDelete);

        // A new group and a new user, typed in.
        click(d.DBNavigatorUser, nbInsert);
        // Typed into the name field of the new row, then posted with the navigator.
        QTest::keyClicks(d.DBEditUsername, "neue gruppe");
        click(d.DBNavigatorUser, nbPost);
        QTest::mouseClick(d.BitBtnUsers, Qt::LeftButton);
        click(d.DBNavigatorUser, nbInsert);
        QTest::keyClicks(d.DBEditUsername, "neu");
        click(d.DBNavigatorUser, nbPost);
    });
    // Group 13, deleted and owning no appointments, is reused. 12 is skipped because the orvella
    // row still names it as userid, so the new user gets 14.
    EXPECT_EQ(rowsOf("select id, type, username from user_tab where id > 11 order by id"), "13,1,neue gruppe;14,0,neu;")
        << "no id that still owns appointments";
    EXPECT_EQ(rowsOf("select orvellar_id, user_id from acls order by orvellar_id, user_id"), "");
    // Every membership of 12 and in 13 is gone; maria's membership in team remains.
    EXPECT_EQ(rowsOf("select group_id, member_id from u_member order by group_id"), "10,3;");
    EXPECT_EQ(rowsOf("select user_id, group_id from u_rights"), "");
    // Maria's department pointed at the deleted group and is now null, read as empty.
    EXPECT_EQ(rowsOf("select department from user_tab where id = 3"), ";") << "no department that is gone";
}

TEST_P(UserDialogTest, AUserAdministratorSeesASystemAdministratorReadOnly) {
    whileShown(0x4, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 1));
        EXPECT_TRUE(d.DBEditUsername->isReadOnly());
        EXPECT_FALSE(d.CheckBoxLogin->isEnabled());
        // Typing into the read-only name and clicking the disabled box must start no edit.
        QTest::keyClicks(d.DBEditUsername, "chef");
        QTest::mouseClick(d.CheckBoxLogin, Qt::LeftButton);
        EXPECT_EQ(d.TableUser.State(), dsBrowse) << "nothing typed or clicked starts an edit";
        // Not even through the dataset.
        d.TableUser.Edit();
        d.TableUser.FieldByName("USERNAME").AsUtf8("chef");
        try {
            d.TableUser.Post();
            ADD_FAILURE() << "stored";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Permission Denied");
        }
        d.TableUser.Cancel();

        ASSERT_TRUE(locate(d, 3));
        EXPECT_FALSE(d.DBEditUsername->isReadOnly()) << "other rows stay writable";
        // selectAll makes the typed name replace maria's instead of adding to it.
        d.DBEditUsername->selectAll();
        QTest::keyClicks(d.DBEditUsername, "marie");
        QTest::mouseClick(d.DBNavigatorUser->button(nbPost), Qt::LeftButton);
    });
    // Admin's row is unchanged and maria is renamed with her bits kept.
    EXPECT_EQ(rowsOf("select id, username, permissions from user_tab where id in (1, 3) order by id"),
              "1,admin,9;3,marie,1;");
    // A system administrator changes such a row.
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 1));
        EXPECT_FALSE(d.DBEditUsername->isReadOnly());
        // Adding user admin to admin's 0x9 gives 0x9 | 0x4 = 13.
        QTest::mouseClick(d.CheckBoxUserAdmin, Qt::LeftButton);
        QTest::mouseClick(d.DBNavigatorUser->button(nbPost), Qt::LeftButton);
    });
    EXPECT_EQ(scalar("select permissions from user_tab where id = 1"), "13");
}

TEST_P(UserDialogTest, ARowThatCannotBeDeletedKeepsWhatNamesIt) {
    grant(3, 4, 0x3);
    member(10, 4);
    whileShown(0x8, [&](TUserDialog& d) {
        ASSERT_TRUE(locate(d, 4));
        // The row vanishes under the dialog, so its delete fails, and no transaction may stay open
        // afterwards.
        exec("delete from user_tab where id = 4");  // by another planner meanwhile
        EXPECT_THROW(d.TableUser.Delete(), EDatabaseError);
        EXPECT_FALSE(d.TableUser.Database().InTransaction());
    });
    // The grant and the membership of 4 are still there, so their removal was undone with the
    // failed delete.
    EXPECT_EQ(rowsOf("select orvellar_id, user_id from acls"), "3,4;") << "rolled back with the failed delete";
    EXPECT_EQ(rowsOf("select group_id, member_id from u_member order by member_id"), "10,3;10,4;");
}

TEST_P(UserDialogTest, AnEditConflictsOnlyWithAnotherWriteOfWhatTheDialogChanges) {
    // Another planner on its own connection: a recording's auto-save, an export, a password
    // change, or an administrator editing the same user.
    const auto other = otherConnection("Other");
    struct Case {
        const char* otherWrite;
        bool stored;
    } cases[] = {
        {"update user_tab set lasttask = 42 where id = 3", true},
        {"update user_tab set lastexport = 17 where id = 3", true},
        {"update user_tab set md5_passwd = '0123456789ABCDEF0123456789ABCDEF' where id = 3", true},
        {"update user_tab set lastname = 'Huber' where id = 3", false},
        {"update user_tab set permissions = 5 where id = 3", false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same row: no names, and only the login bit.
        exec("update user_tab set lastname = null, firstname = null, permissions = 1 where id = 3");
        whileShown(0x8, [&](TUserDialog& d) {
            ASSERT_TRUE(locate(d, 3));
            d.DBEditFirstName->setFocus();
            QTest::keyClicks(d.DBEditFirstName, "Maria");
            // The other connection writes between typing and posting. Only its writes to columns
            // the dialog edits, here last name and permissions, must count as conflicts.
            execOn("Other", c.otherWrite);
            if (!c.stored)
                script.expectMessage("Der Datensatz wurde von einem anderen Benutzer ge\xc3\xa4ndert.", "",
                                     MB_OK | MB_ICONERROR);
            QTest::mouseClick(d.DBNavigatorUser->button(nbPost), Qt::LeftButton);
            // A conflict shows the error and keeps the row in edit. Cancel then drops it, so the
            // showing can end.
            EXPECT_EQ(d.TableUser.State(), c.stored ? dsBrowse : dsEdit) << c.otherWrite;
            d.TableUser.Cancel();
        });
        // The first name is stored only when there was no conflict; otherwise it stays null, read
        // as empty.
        EXPECT_EQ(scalar("select firstname from user_tab where id = 3"), c.stored ? "Maria" : "") << c.otherWrite;
    }
}

// Names compare without case across users and groups. A user cannot take "MARIA" or "Team", a
// group cannot take "Gast", and gast cannot become "Maria", but gast may change the case of its
// own name.
TEST_P(UserDialogTest, ANameThatAnotherUserOrGroupBearsIsRefused) {
    struct Case {
        bool groups;
        int id;             // 0: a new row
        const char* typed;  // the whole name
        bool refused;
    } cases[] = {
        {false, 0, "maria", true}, {false, 0, "MARIA", true}, {false, 0, "Team", true},    {true, 0, "Gast", true},
        {false, 4, "Maria", true}, {false, 4, "Gast", false}, {false, 0, "marian", false},
    };
    for (const Case& c : cases) {
        const std::string before = rowsOf("select id, username from user_tab order by id");
        whileShown(0x8, [&](TUserDialog& d) {
            if (c.groups) QTest::mouseClick(d.BitBtnGroups, Qt::LeftButton);
            if (c.id) {
                ASSERT_TRUE(locate(d, c.id));
            } else {
                QTest::mouseClick(d.DBNavigatorUser->button(nbInsert), Qt::LeftButton);
            }
            d.DBEditUsername->setFocus();
            // selectAll lets the typed text replace the whole name on an existing row.
            d.DBEditUsername->selectAll();
            QTest::keyClicks(d.DBEditUsername, c.typed);
            if (c.refused)
                script.expectMessage("Der Name \"" + std::string(c.typed) +
                                         "\" ist bereits vergeben; bitte einen anderen w\xc3\xa4hlen.",
                                     "", MB_OK | MB_ICONERROR);
            QTest::mouseClick(d.DBNavigatorUser->button(nbPost), Qt::LeftButton);
            // A refused name leaves the row as it was: insert for a new row, edit for an existing
            // one.
            EXPECT_EQ(d.TableUser.State(), c.refused ? (c.id ? dsEdit : dsInsert) : dsBrowse) << c.typed;
            d.TableUser.Cancel();
        });
        if (c.refused) {
            EXPECT_EQ(rowsOf("select id, username from user_tab order by id"), before) << c.typed;
        } else {
            EXPECT_EQ(scalar(("select count(*) from user_tab where username = '" + std::string(c.typed) + "'").c_str()),
                      "1")
                << c.typed;
        }
        // Removes the user the last case adds, so rerunning the loop's checks stays independent of
        // it.
        exec("delete from user_tab where username = 'marian'");
    }
}

TEST_P(UserDialogTest, ADeleteSucceedsAfterAnotherProgramWroteWhileTheDialogWaited) {
    addUser(12, "alt", 0x1);
    const auto other = otherConnection("Other");
    whileShown(0x8, [&](TUserDialog& d) {
        // Another program writes to the database while the dialog waits for the user.
        execOn("Other", "update user_tab set lasttask = 5 where id = 3");
        // The other connection has written and is closed before the delete, which must still go
        // through.
        other->Close();
        ASSERT_TRUE(locate(d, 12));
        script.expectMessage("Datensatz l\xc3\xb6schen?", "Best\xc3\xa4tigen", MB_OKCANCEL | MB_ICONQUESTION);
        QTest::mouseClick(d.DBNavigatorUser->button(nbDelete), Qt::LeftButton);
    });
    EXPECT_EQ(scalar("select count(*) from user_tab where id = 12"), "0");
}
