// The user cache and its lookups, password digests, user counting and next ids, on both backends.
#include <gtest/gtest.h>

#include <climits>

#include "UserTableTest.h"
#include "vok/charset.h"
#include "platform/users/rights.h"

using namespace vok::vcl;

// Each byte becomes two upper-case hex digits, high nibble first; bytes such as 0x0F and 0xF0 show
// a swapped nibble order at once.
TEST(Md5ToHex, UpperCaseHighNibbleFirst) {
    const std::uint8_t digest[16] = {0x0F, 0xF0, 0xAB, 0x00, 0x01, 0x23, 0x45, 0x67,
                                     0x89, 0xCD, 0xEF, 0x10, 0x32, 0x54, 0x76, 0x98};
    EXPECT_EQ(md5ToHex(digest).toStdString(), "0FF0AB000123456789CDEF1032547698");
}

// The same password given in either encoding must give one digest, which lets rows stored from
// Windows-1252 text match.
TEST(PasswordDigest, HashesTheWindows1252BytesWhereEveryCharacterHasOne) {
    struct Case {
        const char* name;
        vok::STRING password;
        const char* expected;
    } cases[] = {
        {"empty password: digest of zero bytes", vok::STRING(""), "D495655882F9D46F63A4F23FEACB0C09"},
        {"7-bit text", vok::STRING("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        // "ä" as UTF-8 is hashed as its one Windows-1252 byte E4, as the stored rows were made
        {"umlaut given as UTF-8", vok::STRING::fromUtf8("\xC3\xA4"), "C15BCC5577F9FADE4B4A3256190A59B0"},
        {"umlaut given as Windows-1252", vok::STRING("\xE4"), "C15BCC5577F9FADE4B4A3256190A59B0"},
        // U+2603 has no Windows-1252 byte: its UTF-8 bytes are hashed
        {"character outside Windows-1252", vok::STRING::fromUtf8("\xE2\x98\x83"), "48856FAF4534A876ADEADC72AEC53CB2"},
    };
    for (const auto& c : cases) EXPECT_EQ(passwordDigest(c.password).toStdString(), c.expected) << c.name;
}

// A larger id sorts first: comparing element 5 to key 7 gives a positive result. The
// INT_MIN/INT_MAX pairs check that the sign stays right where the difference of the ids would
// overflow int.
TEST(UserCompare, ByIdDescendingAndByNameWithoutCase) {
    UserOrGroup a, b;
    UserCompare byId;
    struct IdCase {
        int element, key, sign;
    } ids[] = {{5, 7, 1}, {7, 5, -1}, {6, 6, 0}, {INT_MIN, INT_MAX, 1}, {INT_MAX, INT_MIN, -1}};
    for (const auto& c : ids) {
        a.id = c.element;
        b.id = c.key;
        const int r = byId(a, b);
        // Only the sign is compared, since the size of the result is not fixed.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.element << " vs " << c.key;
    }
    // With true the comparer works on names, ignoring case.
    UserCompare byName{true};
    a.userName = "anna";
    b.userName = "ANNA";
    EXPECT_EQ(byName(a, b), 0);
    b.userName = "bert";
    EXPECT_LT(byName(a, b), 0);
}

class UsersTest : public UserTableTest {};
ORV_BOTH_BACKENDS(UsersTest);

TEST_P(UsersTest, LookupsReadTheRowAndKeepItInTheCache) {
    addUser(3, "anna", 15, "ABC", 9);
    addGroup(9, "team");
    UserOrGroup byId;
    getUserById(db, 3, byId);
    EXPECT_EQ(byId.id, 3);
    EXPECT_EQ(byId.userName, "anna");
    EXPECT_EQ(byId.md5Password, "ABC");
    EXPECT_EQ(byId.department, 9);
    EXPECT_EQ(byId.permissions, 15);
    EXPECT_EQ(userCache.getCount(), 1u);

    // Rows found once are answered from the cache, even by a name in other case.
    exec("delete from user_tab where id = 3");
    UserOrGroup byName;
    getUserByName(db, "ANNA", byName);
    EXPECT_EQ(byName.id, 3);
    UserOrGroup again;
    getUserById(db, 3, again);
    EXPECT_EQ(again.userName, "anna");

    // The group is read from the table and joins the cache; both orders find both rows.
    UserOrGroup group;
    // The group is not cached yet, so this reads the table and adds it as the second entry.
    getUserByName(db, "team", group);
    EXPECT_EQ(group.id, 9);
    EXPECT_EQ(group.type, 1);
    getUserById(db, 9, group);
    EXPECT_EQ(group.userName, "team");
    EXPECT_EQ(userCache.getCount(), 2u);
}

// A miss clears only the id: the caller's other fields survive, and nothing is added to the cache.
TEST_P(UsersTest, NotFoundGivesIdZeroAndKeepsTheOtherFields) {
    UserOrGroup record;
    record.permissions = 7;
    record.userName = "kept";
    getUserById(db, 42, record);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.permissions, 7);
    EXPECT_EQ(record.userName, "kept");
    getUserByName(db, "nobody", record);
    EXPECT_EQ(record.id, 0);
    EXPECT_EQ(record.permissions, 7);
    EXPECT_EQ(userCache.getCount(), 0u);
}

TEST_P(UsersTest, NullColumnsReadAsZeroAndEmpty) {
    exec("insert into user_tab (id, type, username) values (4, 0, 'bare')");
    UserOrGroup record;
    record.md5Password = "OLD";
    // Null columns overwrite what the record held, so the old digest becomes empty rather than
    // staying.
    getUserById(db, 4, record);
    EXPECT_EQ(record.id, 4);
    EXPECT_EQ(record.permissions, 0);
    EXPECT_EQ(record.department, 0);
    EXPECT_TRUE(record.md5Password.isEmpty());
}

TEST_P(UsersTest, CountAndLoadAllSeeUsersOnly) {
    EXPECT_EQ(countUsers(db), 0);
    addGroup(1, "team");
    EXPECT_EQ(countUsers(db), 0);
    addUser(2, "zora");
    addUser(3, "anna");
    EXPECT_EQ(countUsers(db), 2);
    UserOrGroup stale;
    getUserById(db, 1, stale);
    // The cache is rebuilt from users only. The group cached just before is gone, leaving two
    // entries, and a name lookup in other case still finds zora.
    loadAllUsers(db);
    ASSERT_EQ(userCache.getCount(), 2u);
    UserOrGroup found;
    getUserByName(db, "Zora", found);
    EXPECT_EQ(found.id, 2);
}

TEST_P(UsersTest, NextIdIsTheHighestPlusOne) {
    // An empty table gives 1, whichever table is asked.
    EXPECT_EQ(getNextId(db, "ORVELLA", "ID"), 1);
    EXPECT_EQ(getNextId(db, "RECURRING", "ID"), 1);
    EXPECT_EQ(getNextId(db, "user_tab", "ID"), 1);
    addUser(41, "anna");
    addUser(7, "bert");
    EXPECT_EQ(getNextId(db, "user_tab", "ID"), 42);
    // An empty condition acts as none; with id < 10 only bert's 7 counts, giving 8.
    EXPECT_EQ(getNextId(db, "user_tab", "ID", ""), 42);
    EXPECT_EQ(getNextId(db, "user_tab", "ID", "id < 10"), 8);
}
