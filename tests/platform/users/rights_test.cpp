// Group memberships, the rebuild of effective memberships and the rights query, on both backends.
#include <gtest/gtest.h>

#include "UserTableTest.h"
#include "platform/users/rights.h"

using namespace vok::vcl;

class RightsTest : public UserTableTest {};
ORV_BOTH_BACKENDS(RightsTest);

// A user's direct groups are his u_member groups, then his department unless it is already among
// them. anna gives 10,20 and bert gives 20,10. A department equal to the membership 10 adds
// nothing.
TEST_P(RightsTest, DirectGroupsAreMembershipsThenTheDepartmentOnce) {
    addUser(1, "anna", 1, "", 20);
    addUser(2, "bert", 1, "", 10);
    addGroup(10, "a");
    addGroup(20, "b");
    member(10, 1);
    member(20, 2);
    for (auto [id, expected] : {std::pair{1, "10,20"}, std::pair{2, "20,10"}}) {
        UserOrGroup record;
        getUserById(db, id, record);
        vok::PODarray<int> ids;
        ids.push(99);  // emptied first
        readGroupIds(db, record, ids);
        std::string text;
        for (int g : ids) text += (text.empty() ? "" : ",") + std::to_string(g);
        EXPECT_EQ(text, expected) << id;
    }
    UserOrGroup sameTwice;
    getUserById(db, 1, sameTwice);
    sameTwice.department = 10;
    vok::PODarray<int> ids;
    readGroupIds(db, sameTwice, ids);
    EXPECT_EQ(ids.getCount(), 1u);
}

// The walk goes depth first from anna. A(10) leads to B(20), whose groups are A again, skipped as
// already seen, and its department C(30). anna's own department D(40) comes last. The rebuild
// replaces user 1's u_rights rows, dropping 77, and leaves user 2's row alone.
TEST_P(RightsTest, RebuildWalksNestedGroupsDepthFirstAndEndsCycles) {
    // user 1 in A(10); A in B(20); B in A (a cycle); B's department is C(30); user's department D(40)
    addUser(1, "anna", 1, "", 40);
    addGroup(10, "A");
    addGroup(20, "B", 30);
    addGroup(30, "C");
    addGroup(40, "D");
    member(10, 1);
    member(20, 10);
    member(10, 20);
    exec("insert into u_rights (user_id, group_id) values (1, 77)");
    exec("insert into u_rights (user_id, group_id) values (2, 10)");

    UserOrGroup user;
    getUserById(db, 1, user);
    refreshUserRights(db, user, user);
    EXPECT_EQ(user.groupIds, "10,20,30,40");
    EXPECT_EQ(rowsOf("select user_id, group_id from u_rights order by user_id, group_id"), "1,10;1,20;1,30;1,40;2,10;");
}

// Group 55 has no row, so it is listed but has no memberships or department to follow.
TEST_P(RightsTest, UnknownGroupIsRecordedButNotWalked) {
    addUser(1, "anna");
    member(55, 1);
    UserOrGroup user;
    getUserById(db, 1, user);
    refreshUserRights(db, user, user);
    EXPECT_EQ(user.groupIds, "55");
    EXPECT_EQ(rowsOf("select group_id from u_rights"), "55;");
}

TEST_P(RightsTest, RightsOnAnotherUsersData) {
    addUser(1, "anna", 1);
    addUser(2, "bert", 1);
    addUser(3, "carl", 1);
    addUser(4, "dora", permSystemAdministration);
    addGroup(10, "team");
    member(10, 2);
    grant(1, 2, rightReadEntries | rightWriteEntries);  // anna to bert
    grant(1, 10, rightReadRules);                       // anna to bert's group
    grant(1, 3, rightReadActivities);                   // anna to carl
    grant(3, 10, rightReadEntries);                     // carl to the group
    UserOrGroup bert;
    getUserById(db, 2, bert);
    // The rebuild writes bert's group 10 to u_rights before the rights cases run.
    refreshUserRights(db, bert, bert);

    struct Case {
        const char* name;
        int loggedIn;
        int owner;
        int rights;
    } cases[] = {
        {"own data", 2, 2, -1},
        {"system administrator", 4, 1, -1},
        {"direct and group grants together", 2, 1, 0x13},
        {"group grant only", 2, 3, 0x1},
        {"direct grant only", 3, 1, 0x100},
        {"nothing granted", 3, 2, 0},
        {"nothing granted to the administrator's data", 1, 4, 0},
    };
    // Own data and the system administrator give -1. Otherwise a reader's direct grant and the
    // grants to his groups are OR-ed together. So bert sees anna's two direct rights plus the
    // group's rule right, carl's grant to the group reaches bert although carl is not in it, and
    // nothing is granted on the administrator's own data.
    for (const auto& c : cases) {
        UserOrGroup who;
        getUserById(db, c.loggedIn, who);
        EXPECT_EQ(getRights(db, who, c.owner), c.rights) << c.name;
    }
}
