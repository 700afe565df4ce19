// Automatic login with the first-user bootstrap, login by password and the password change,
// on both backends.
#include <gtest/gtest.h>

#include "UserTableTest.h"
#include "platform/db/Exception.h"
#include "platform/users/login.h"

using namespace vok::vcl;

namespace {
// Stored in upper-case hex, the form the users tests show passwordDigest giving.
const char* const digestOfSecret = "5EF50BDFAEBA5BE9DABDC9804099A663";  // "secret"
const char* const digestOfEmpty = "D41D8CD98F00B204E9800998ECF8427E";
}  // namespace

class LoginTest : public UserTableTest {};
ORV_BOTH_BACKENDS(LoginTest);

// The table holds a group but no user, so the login counts as the first user. The row is written
// with id 1 and permissions -1, without a digest, and no group rights are recorded. The returned
// pointer is the global currentUser itself.
TEST_P(LoginTest, EmptyUserTableGetsTheSystemUserAsUserOne) {
    // Groups do not count as users.
    addGroup(5, "team");
    UserOrGroup* user = autoLogin(db, "maria");
    ASSERT_EQ(user, &currentUser);
    EXPECT_EQ(currentUser.id, 1);
    EXPECT_EQ(currentUser.userName, "maria");
    EXPECT_EQ(currentUser.permissions, -1);
    EXPECT_EQ(currentUser.type, 0);
    EXPECT_TRUE(currentUser.md5Password.isEmpty());
    EXPECT_EQ(rowsOf("select id, type, username, permissions from user_tab where type = 0"), "1,0,maria,-1;");
    EXPECT_EQ(rowsOf("select user_id from u_rights"), "");
}

// The bootstrap does not look for a free id: the insert at id 1 collides with the group, and the
// database error reaches the caller.
TEST_P(LoginTest, BootstrapFailsWhenAGroupHoldsIdOne) {
    addGroup(1, "team");
    EXPECT_THROW(autoLogin(db, "maria"), EDatabaseError);
}

// The stale u_rights row for group 99 is replaced by the rebuilt set, which here is only the
// department 6.
TEST_P(LoginTest, KnownSystemUserIsLoggedInWithHisGroups) {
    addUser(4, "maria", 1, "", 6);
    addGroup(6, "team");
    exec("insert into u_rights (user_id, group_id) values (4, 99)");
    autoLogin(db, "maria");
    EXPECT_EQ(currentUser.id, 4);
    EXPECT_EQ(currentUser.groupIds, "6");
    EXPECT_EQ(rowsOf("select group_id from u_rights where user_id = 4"), "6;");
}

// With a user already in the table no bootstrap happens: otto gets no row, and currentUser keeps
// its zero id and permissions.
TEST_P(LoginTest, UnknownSystemUserStaysLoggedOut) {
    addUser(4, "maria");
    autoLogin(db, "otto");
    EXPECT_EQ(currentUser.id, 0);
    EXPECT_EQ(currentUser.permissions, 0);
    EXPECT_EQ(countUsers(db), 1);
}

TEST_P(LoginTest, PasswordLoginComparesTheExactStoredDigest) {
    addUser(2, "anna", 1, digestOfSecret);
    addUser(3, "bert", 1, "5ebe2294ecd0e0f08eab7690d2a6ee69");
    addUser(4, "carl", 1);
    addUser(5, "dora", 1, digestOfEmpty);
    // A group row with the right digest, so only its type can keep it out.
    addRow(6, 1, "team", 1, digestOfSecret, 0);
    struct Case {
        const char* name;
        const char* password;
        int id;
    } cases[] = {
        {"anna", "secret", 2},   {"ANNA", "secret", 0},  // the table compares names as the database does
        {"anna", "Secret", 0},   {"anna", "", 0},
        {"bert", "secret", 0},                           // a lower-case stored digest never matches
        {"carl", "", 0},                                 // no stored digest: no password login
        {"dora", "", 5},                                 // the digest of zero bytes was stored
        {"nobody", "secret", 0}, {"team", "secret", 0},  // a group never logs in
    };
    for (const auto& c : cases) {
        // A fresh record for each case, so an id left by an earlier match cannot pass a case that
        // expects 0.
        UserOrGroup result;
        loginUser(db, c.name, c.password, result);
        EXPECT_EQ(result.id, c.id) << c.name << " / " << c.password;
    }
}

TEST_P(LoginTest, PasswordLoginFillsOnlyTheGivenRecordAndEmptiesTheCache) {
    addUser(2, "anna", 15, digestOfSecret);
    addUser(3, "bert", 1, digestOfSecret);
    // bert is made the logged-in user and read into the cache, and then his row changes behind the
    // cache.
    currentUser.id = 3;
    currentUser.userName = "bert";
    UserOrGroup cached;
    getUserById(db, 3, cached);
    exec("update user_tab set permissions = 7 where id = 3");

    UserOrGroup other;
    loginUser(db, "anna", "wrong", other);
    EXPECT_EQ(other.id, 0);
    // A failed password check still leaves anna's name and permissions in the record; only the id
    // stays 0.
    EXPECT_EQ(other.userName, "anna");
    EXPECT_EQ(other.permissions, 15);
    EXPECT_EQ(currentUser.id, 3);
    EXPECT_EQ(currentUser.userName, "bert");

    // The cache was emptied, so bert is read afresh.
    getUserById(db, 3, cached);
    EXPECT_EQ(cached.permissions, 7);
}

TEST_P(LoginTest, ChangePasswordChecksTheOldOne) {
    addUser(2, "anna", 1, digestOfSecret);
    addUser(3, "carl", 1);
    struct Case {
        const char* name;
        int user;
        const char* stored;  // the digest currentUser holds
        const char* oldPassword;
        const char* newPassword;
        bool accepted;
        const char* newDigest;
    } cases[] = {
        {"right old password", 2, digestOfSecret, "secret", "abc", true, "90DAD17FCFF9DC007EECF3757E79146E"},
        {"wrong old password", 2, digestOfSecret, "Secret", "abc", false, nullptr},
        {"empty old password against a stored one", 2, digestOfSecret, "", "abc", false, nullptr},
        {"no password yet, empty old one", 3, "", "", "abc", true, "90DAD17FCFF9DC007EECF3757E79146E"},
        {"empty new password stores no digest", 2, digestOfSecret, "secret", "", true, ""},
    };
    for (const auto& c : cases) {
        // Both rows and currentUser are reset for each case, because an accepted change rewrites
        // anna's or carl's digest.
        exec("update user_tab set md5_passwd = null where id = 3");
        exec("update user_tab set md5_passwd = '5EF50BDFAEBA5BE9DABDC9804099A663' where id = 2");
        currentUser = UserOrGroup();
        currentUser.id = c.user;
        currentUser.md5Password = c.stored;
        // A snapshot of all digests, compared after a rejection to show that nothing was written.
        const std::string before = rowsOf("select id, md5_passwd from user_tab order by id");
        if (c.accepted) {
            changePassword(db, c.oldPassword, c.newPassword);
            // After an accepted change, currentUser and the row both hold the new digest; an empty
            // new password leaves both empty.
            EXPECT_EQ(currentUser.md5Password.toStdString(), c.newDigest) << c.name;
            auto q = query({"select md5_passwd from user_tab where id = :id"});
            q->ParamByName("id").AsInteger(c.user);
            q->Open();
            EXPECT_EQ(q->Fields(0).AsUtf8(), c.newDigest) << c.name;
        } else {
            try {
                changePassword(db, c.oldPassword, c.newPassword);
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Old password does not match.") << c.name;
            }
            EXPECT_EQ(rowsOf("select id, md5_passwd from user_tab order by id"), before) << c.name;
            EXPECT_EQ(currentUser.md5Password, c.stored) << c.name;
        }
    }
}
