// The planner's login loop with scripted dialog answers, on both backends.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "common/Logindlg.h"
#include "planner/users/LoginLoop.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/platform/users/UserTableTest.h"
#include "platform/users/login.h"
#include "platform/users/rights.h"

using vok::vcl::UserOrGroup;

namespace {

// The stored password value given to every test user. In these cases typing "secret" is accepted
// and anything else is refused.
const char* const secret = "5EF50BDFAEBA5BE9DABDC9804099A663";
const char* const dialogTitle = "Login to Orvellar";

// The user types name and password and presses OK.
std::function<void(QDialog&)> typing(const char* name, const char* password, std::string* seenPassword = nullptr) {
    // Captures by value so the callback outlives the call. seenPassword records the password field
    // as the dialog opened, before it is overwritten. The reference dynamic_cast throws
    // std::bad_cast if the modal is not a TLoginForm.
    return [=](QDialog& d) {
        auto& form = dynamic_cast<TLoginForm&>(d);
        if (seenPassword) *seenPassword = form.EditPassword->text().toStdString();
        form.EditUserName->setText(QString::fromUtf8(name));
        form.EditPassword->setText(QString::fromUtf8(password));
    };
}

}  // namespace

// Captions differ: "Fehler" for an unknown user or password, "Error" for a refusal, both with the
// error icon. Each test scripts them in the order the loop must show them.
class LoginLoopTest : public UserTableTest {
public:
    TLoginForm form;
    ScriptedSeam script;
    void expectUnknown() { script.expectMessage("Unbekannter Benutzer oder Kennwort", "Fehler", MB_ICONERROR); }
    void expectRefused() { script.expectMessage("Anmeldung abgelehnt", "Error", MB_ICONERROR); }
};
ORV_BOTH_BACKENDS(LoginLoopTest);

// With no users added, the system user "maria" gets in as id 1; no dialog and no message are
// scripted.
TEST_P(LoginLoopTest, FirstStartLogsTheSystemUserInWithoutADialog) {
    SeamOverride over(script);
    const UserOrGroup* user = runLoginLoop(nullptr, db, "maria", form);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id, 1);
    EXPECT_EQ(user->userName, "maria");
    // gtest builds the streamed message only when the check fails, so problems()[0] is read only
    // when the list is not empty.
    EXPECT_TRUE(script.problems().empty()) << script.problems()[0];
}

TEST_P(LoginLoopTest, ScriptedAnswers) {
    addUser(2, "anna", 1, secret);
    addUser(3, "zero", 0, secret);
    // An expectedId of -1 means runLoginLoop returns null. 0 means it returns a user whose id is
    // 0, as after a failed attempt followed by Cancel.
    struct Case {
        const char* name;
        const char* systemUser;
        bool loggedInBefore;  // anna was logged in ("Anmelden...")
        std::function<void(LoginLoopTest&)> script;
        int expectedId;  // -1: no user at all
    } cases[] = {
        {"known system user: no dialog", "anna", false, [](LoginLoopTest&) {}, 2},
        {"unknown system user, then the right password", "maria", false,
         [](LoginLoopTest& t) {
             // An unknown system user shows the unknown message and then the refusal before the
             // dialog first opens.
             t.expectUnknown();
             t.expectRefused();
             t.script.expectModal(dialogTitle, mrOk, typing("anna", "secret"));
         },
         2},
        {"unknown system user, then Cancel", "maria", false,
         [](LoginLoopTest& t) {
             t.expectUnknown();
             t.expectRefused();
             t.script.expectModal(dialogTitle, mrCancel);
         },
         -1},
        {"a user without permissions is refused", "maria", false,
         [](LoginLoopTest& t) {
             t.expectUnknown();
             t.expectRefused();
             t.script.expectModal(dialogTitle, mrOk, typing("zero", "secret"));
             // "zero" has rights 0, so even the right password is refused and the dialog opens
             // again.
             t.expectRefused();
             t.script.expectModal(dialogTitle, mrCancel);
         },
         -1},
        {"Cancel without an attempt keeps the user", "anna", true,
         [](LoginLoopTest& t) { t.script.expectModal(dialogTitle, mrCancel); }, 2},
        {"Cancel after a failed attempt leaves nobody", "anna", true,
         [](LoginLoopTest& t) {
             t.script.expectModal(dialogTitle, mrOk, typing("anna", "wrong"));
             t.expectUnknown();
             t.script.expectModal(dialogTitle, mrCancel);
         },
         0},
        {"a wrong password, then the right one", "anna", true,
         [](LoginLoopTest& t) {
             t.script.expectModal(dialogTitle, mrOk, typing("anna", "wrong"));
             t.expectUnknown();
             t.script.expectModal(dialogTitle, mrOk, typing("anna", "secret"));
         },
         2},
    };
    // Each case resets the seam, the current user and the user cache, so a login from an earlier
    // case cannot carry over. When loggedInBefore is set, anna (id 2) is loaded as the current
    // user and passed in as before.
    for (const Case& c : cases) {
        script = ScriptedSeam();
        SeamOverride over(script);
        vok::vcl::currentUser = UserOrGroup();
        vok::vcl::userCache.clear();
        const UserOrGroup* before = nullptr;
        if (c.loggedInBefore) {
            vok::vcl::getUserById(db, 2, vok::vcl::currentUser);
            before = &vok::vcl::currentUser;
        }
        c.script(*this);
        const UserOrGroup* user = runLoginLoop(before, db, c.systemUser, form);
        if (c.expectedId < 0)
            EXPECT_EQ(user, nullptr) << c.name;
        else
            EXPECT_EQ(user ? user->id : -1, c.expectedId) << c.name;
        for (const std::string& p : script.problems()) ADD_FAILURE() << c.name << ": " << p;
    }
}

// After a wrong password the dialog reopens with the name kept and the password emptied.
// passwordShown starts as "unset", so a callback that never ran differs from an empty field.
TEST_P(LoginLoopTest, TheDialogKeepsTheNameButNotThePassword) {
    addUser(2, "anna", 1, secret);
    SeamOverride over(script);
    vok::vcl::getUserById(db, 2, vok::vcl::currentUser);
    std::string passwordShown = "unset";
    script.expectModal(dialogTitle, mrOk, typing("anna", "wrong"));
    expectUnknown();
    script.expectModal(dialogTitle, mrCancel, [&](QDialog& d) {
        auto& f = dynamic_cast<TLoginForm&>(d);
        passwordShown = f.EditPassword->text().toStdString();
        EXPECT_EQ(f.EditUserName->text().toStdString(), "anna");
    });
    runLoginLoop(&vok::vcl::currentUser, db, "anna", form);
    EXPECT_EQ(passwordShown, "");
    EXPECT_EQ(form.windowTitle().toStdString(), dialogTitle);
    EXPECT_TRUE(script.problems().empty());
}

TEST_P(LoginLoopTest, ALoginThroughTheDialogRebuildsTheRights) {
    addUser(1, "chef", 1, secret);
    addUser(2, "anna", 1, secret);
    addGroup(6, "team");
    addGroup(7, "vertrieb");
    member(7, 2);
    // Anna was in team when she last logged in; since then she moved to vertrieb, and chef
    // grants team his appointments.
    exec("insert into u_rights (user_id, group_id) values (2, 6)");
    exec("insert into acls (orvellar_id, user_id, permissions) values (1, 6, 3)");
    SeamOverride over(script);
    vok::vcl::getUserById(db, 1, vok::vcl::currentUser);
    script.expectModal(dialogTitle, mrOk, [](QDialog& d) {
        auto& f = dynamic_cast<TLoginForm&>(d);
        // The name field is cleared first, so the key clicks replace the name the dialog kept
        // instead of appending to it.
        f.EditUserName->clear();
        QTest::keyClicks(f.EditUserName, "anna");
        QTest::keyClicks(f.EditPassword, "secret");
    });
    const UserOrGroup* user = runLoginLoop(&vok::vcl::currentUser, db, "chef", form);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id, 2);
    EXPECT_EQ(rowsOf("select group_id from u_rights where user_id = 2"), "7;");
    EXPECT_EQ(vok::vcl::getRights(db, *user, 1), 0) << "the rights of the group she left are gone";
    EXPECT_TRUE(script.problems().empty());
}

TEST_P(LoginLoopTest, ANameThatSeveralRowsBearLetsNobodyInAndNamesThem) {
    addUser(2, "anna", 1, secret);
    // "Anna" differs from "anna" only in case, yet the cases expect both to count as one name. So
    // ids 2 and 5 conflict and neither gets in, while bert (id 6) still can.
    addUser(5, "Anna", 0xF, secret);
    addUser(6, "bert", 1, secret);
    const std::string conflict =
        "Der Name \"anna\" geh\xc3\xb6rt mehreren Benutzern oder Gruppen (IDs 2, 5); die Anmeldung ist nicht "
        "m\xc3\xb6glich, bis ein Administrator sie umbenennt.";
    SeamOverride over(script);
    // The automatic login by the system user, then the dialog with the same name; then another.
    script.expectMessage(conflict, "Fehler", MB_ICONERROR);
    script.expectModal(dialogTitle, mrOk, typing("anna", "secret"));
    script.expectMessage(conflict, "Fehler", MB_ICONERROR);
    script.expectModal(dialogTitle, mrOk, typing("bert", "secret"));
    const UserOrGroup* user = runLoginLoop(nullptr, db, "anna", form);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->id, 6);
    for (const std::string& p : script.problems()) ADD_FAILURE() << p;

    // Every path of the library refuses it, whatever the case typed.
    vok::vcl::UserOrGroup found;
    // loginUser throws for the upper-case spelling too and leaves found with id 0.
    EXPECT_THROW(vok::vcl::loginUser(db, "ANNA", "secret", found), vok::vcl::AmbiguousUserName);
    EXPECT_EQ(found.id, 0);
    // currentUser is reset first, so the following check shows that autoLogin set no user before
    // throwing.
    vok::vcl::currentUser = UserOrGroup();
    EXPECT_THROW(vok::vcl::autoLogin(db, "anna"), vok::vcl::AmbiguousUserName);
    EXPECT_EQ(vok::vcl::currentUser.id, 0);
}
