// Tables of the planner's forms on both backends: filters, master-detail, lookup fields,
// live queries, and rows of tables without a key found by their original values.
#include <gtest/gtest.h>

#include "DbTestEnvironment.h"
#include "shownRecords.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"

class TableTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When DbTest::SetUp has marked the test skipped there is no database to write to, so the
        // inserts are left out.
        if (IsSkipped()) return;
        // Ids 1 and 2 are type 0 with permissions; ids 3 and 4 are type 1 and leave permissions
        // null. The filter cases depend on this split: TYPE=0 gives anna and bert, TYPE=1 gives
        // team and board.
        exec("insert into user_tab (id, type, username, permissions) values (1, 0, 'anna', 15)");
        exec("insert into user_tab (id, type, username, permissions) values (2, 0, 'bert', 1)");
        exec("insert into user_tab (id, type, username) values (3, 1, 'team')");
        exec("insert into user_tab (id, type, username) values (4, 1, 'board')");
        // Group 3 gets members 1 and 2, group 4 only member 1; the master-detail test reads these
        // back as "1;2;" and "1;".
        exec("insert into u_member (group_id, member_id) values (3, 1)");
        exec("insert into u_member (group_id, member_id) values (3, 2)");
        exec("insert into u_member (group_id, member_id) values (4, 1)");
        // Two ACL rows belong to orvellar_id 1 (users 2 and 3) and one to orvellar_id 2. The
        // unfiltered table therefore shows 3 rows, and ORVELLAR_ID=1 shows user ids "2;3;".
        exec("insert into acls (orvellar_id, user_id, permissions) values (1, 2, 3)");
        exec("insert into acls (orvellar_id, user_id, permissions) values (1, 3, 1)");
        exec("insert into acls (orvellar_id, user_id, permissions) values (2, 1, 51)");
    }

    // The table name is passed on as given, so tests can check how the engine resolves case and
    // file extensions.
    void onTestDatabase(TTable& t, const char* name) {
        t.DatabaseName("OrvellarDB");
        t.TableName(name);
    }

    // Column values of every row, "a,b;" per row.
    static std::string rows(TDataSet& ds, std::initializer_list<const char*> fields) {
        // The loop runs from First to Eof, so it leaves the cursor at the end; a caller that needs
        // a position afterwards must move again. Each field adds "value," and the row's last comma
        // becomes ';'. For example, {USERNAME} over anna and bert gives "anna;bert;", and an empty
        // data set gives "". At least one field is needed, because that last character is
        // overwritten.
        std::string out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            for (const char* f : fields) out += ds.FieldByName(f).AsUtf8() + ",";
            out.back() = ';';
        }
        return out;
    }

    // The plain query shows what actually reached the database, independent of the TTable under
    // test. Every column of every row is rendered in the same "a,b;" form.
    std::string table(const char* sql) {
        auto q = query({sql});
        q->Open();
        std::string out;
        for (; !q->Eof(); q->Next()) {
            for (int i = 0; i < q->FieldCount(); ++i) out += q->Fields(i).AsUtf8() + ",";
            out.back() = ';';
        }
        return out;
    }
};
ORV_BOTH_BACKENDS(TableTest);

TEST_P(TableTest, EngineNamesDropTheExtensionAndIgnoreCase) {
    // All three spellings are expected to open the same 3-row ACLS table.
    for (const char* name : {"ACLS.db", "acls", "Acls.DB"}) {
        TTable t;
        onTestDatabase(t, name);
        t.Open();
        EXPECT_EQ(shownRecords(t), 3) << name;
    }
}

TEST_P(TableTest, FiltersOfTheFormsAndNothingElse) {
    // A case names a table, a filter and the expected key-column values. Accepted filters compare
    // one column with an integer, a negative one included. Filters adding an or-clause, comparing
    // a text, or using '>' must make Open throw.
    struct Case {
        const char* table;
        const char* filter;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"user_tab", "TYPE=0", "anna;bert;"},
        {"user_tab", "TYPE=1", "board;team;"},
        {"ACLS.db", "ORVELLAR_ID=1", "2;3;"},
        {"user_tab", "ID = 2", "bert;"},
        {"user_tab", "ID = -5", ""},
        {"user_tab", "TYPE=0 or 1=1", nullptr},
        {"user_tab", "USERNAME='anna'", nullptr},
        {"user_tab", "TYPE>0", nullptr},
    };
    for (const auto& c : cases) {
        TTable t;
        onTestDatabase(t, c.table);
        // The index field sets the row order. On user_tab this is USERNAME, so TYPE=1 gives
        // "board;team;" rather than id order; on ACLS it is USER_ID.
        t.IndexFieldNames(std::string(c.table) == "user_tab" ? "USERNAME" : "USER_ID");
        t.Filter(c.filter);
        t.Filtered(true);
        // A refused filter is rejected at Open, so no rows are read for that case.
        if (!c.expected) {
            EXPECT_THROW(t.Open(), EDatabaseError) << c.filter;
            continue;
        }
        t.Open();
        // The column read back is the same one the table is ordered by.
        EXPECT_EQ(rows(t, {std::string(c.table) == "user_tab" ? "USERNAME" : "USER_ID"}), c.expected) << c.filter;
    }
}

// The filter is set and changed while the table is open, and each change must show on the next
// read. Switching Filtered off brings back all 4 rows.
TEST_P(TableTest, FilterChangesApplyToAnOpenTable) {
    TTable t;
    onTestDatabase(t, "user_tab");
    t.IndexName("USERNAME_IDX");
    t.Open();
    EXPECT_EQ(shownRecords(t), 4);
    t.Filter("TYPE=0");
    t.Filtered(true);
    // rows() starts again from First, so it sees the set produced by the new filter.
    EXPECT_EQ(rows(t, {"USERNAME"}), "anna;bert;");
    t.Filter("TYPE=1");
    EXPECT_EQ(rows(t, {"USERNAME"}), "board;team;");
    t.Filtered(false);
    EXPECT_EQ(shownRecords(t), 4);
}

// users keeps only groups (TYPE=1) in USERNAME_IDX order, so board (id 4) comes first. members
// follows it through userSource on ID, showing only rows whose group_id equals the current master
// row's ID.
TEST_P(TableTest, DetailFollowsTheMasterAndNewDetailRowsTakeItsKey) {
    TTable users, members;
    onTestDatabase(users, "user_tab");
    users.IndexName("USERNAME_IDX");
    users.Filter("TYPE=1");
    users.Filtered(true);
    TDataSource userSource(users);
    onTestDatabase(members, "U_MEMBER");
    members.IndexName("U_MEMBER_GROUP_ID_IDX");
    members.MasterSource(&userSource);
    members.MasterFields("ID");
    // The master is opened first so the detail has a current master row to follow when it opens.
    users.Open();
    members.Open();
    EXPECT_EQ(users.FieldByName("USERNAME").AsUtf8(), "board");
    EXPECT_EQ(rows(members, {"MEMBER_ID"}), "1;");
    // Moving to team (id 3) must re-select the details: members 1 and 2.
    users.Next();
    EXPECT_EQ(rows(members, {"MEMBER_ID"}), "1;2;");
    // Only MEMBER_ID is set on the appended row. The query after Post shows group_id became 3, the
    // ID of the master's current row.
    members.Append();
    members.FieldByName("MEMBER_ID").AsInteger(4);
    members.Post();
    EXPECT_EQ(table("select group_id, member_id from u_member where member_id = 4"), "3,4;");
    // Back on board: the new member 4 went to group 3, so board still shows only member 1.
    users.Prior();
    EXPECT_EQ(rows(members, {"MEMBER_ID"}), "1;");
    users.Close();
    EXPECT_TRUE(members.IsEmpty());  // no master row: no details
}

TEST_P(TableTest, LookupFieldShowsAndChoosesTheResult) {
    // The lookup searches these id/username pairs in both directions, name from id and id from
    // name.
    auto all = query({"select id, username from user_tab order by username"});
    all->Open();
    TTable acls;
    onTestDatabase(acls, "ACLS.db");
    acls.AddField("ORVELLAR_ID", ftInteger).Required(true);
    acls.AddField("USER_ID", ftInteger).Required(true);
    acls.AddField("PERMISSIONS", ftInteger).Required(true);
    // The lookup field USERNAME takes the table's USER_ID, matches it against id in all, and shows
    // that row's username.
    TField& name = acls.AddLookupField("USERNAME", "USER_ID", *all, "id", "username");
    name.DisplayLabel("Benutzer/Gruppe");
    name.DisplayWidth(40);
    acls.Filter("ORVELLAR_ID=1");
    acls.Filtered(true);
    acls.IndexFieldNames("USER_ID");
    // AfterInsert runs on each Append and fills ORVELLAR_ID and PERMISSIONS. A new row then passes
    // the ORVELLAR_ID=1 filter, and only USER_ID is left to choose.
    acls.AfterInsert = [](TDataSet& ds) {
        ds.FieldByName("ORVELLAR_ID").AsInteger(1);
        ds.FieldByName("PERMISSIONS").AsInteger(0);
    };
    acls.Open();
    // The ORVELLAR_ID=1 rows are users 2 and 3 in USER_ID order, shown through the lookup as bert
    // and team.
    EXPECT_EQ(rows(acls, {"USERNAME"}), "bert;team;");
    EXPECT_EQ(name.FieldKind(), fkLookup);
    EXPECT_EQ(name.DisplayWidth(), 40);
    acls.Append();
    name.AsUtf8("board");  // choosing a name sets the key
    // board has id 4 in the fixture.
    EXPECT_EQ(acls.FieldByName("USER_ID").AsInteger(), 4);
    acls.Post();
    // The new row reads (4,0): USER_ID came from the lookup, PERMISSIONS 0 from AfterInsert.
    EXPECT_EQ(table("select user_id, permissions from acls where orvellar_id = 1 order by user_id"), "2,3;3,1;4,0;");
    // This row gets ORVELLAR_ID and PERMISSIONS from AfterInsert plus PERMISSIONS again, but no
    // USER_ID.
    acls.Append();
    acls.FieldByName("PERMISSIONS").AsInteger(1);
    EXPECT_THROW(acls.Post(), EDatabaseError);  // USER_ID is required
}

TEST_P(TableTest, RowsOfTablesWithoutKeyAreFoundByTheirOriginalValues) {
    // ACLS and U_MEMBER are used here as tables without a key. An edited or deleted row must be
    // found by the values it had when it was read.
    TTable acls;
    onTestDatabase(acls, "ACLS.db");
    acls.IndexFieldNames("ORVELLAR_ID;USER_ID");
    acls.Open();
    // The located row is (1,3) with permissions 1.
    ASSERT_TRUE(acls.Locate("ORVELLAR_ID;USER_ID", {1, 3}));
    acls.Edit();
    // 0x33 is 51, which the dump below shows as "1,3,51".
    acls.FieldByName("PERMISSIONS").AsInteger(0x33);
    acls.Post();
    EXPECT_EQ(table("select orvellar_id, user_id, permissions from acls order by orvellar_id, user_id"),
              "1,2,3;1,3,51;2,1,51;");
    // After Post the current row is still (1,3,51), so Delete removes that row and leaves user ids
    // 2 and 1.
    acls.Delete();
    EXPECT_EQ(table("select user_id from acls order by orvellar_id, user_id"), "2;1;");

    // u_member rows with a null column are found too
    exec("insert into u_member (group_id) values (9)");
    // The row inserted just above has a null member_id. The edit can only succeed if a null
    // original value still matches its row.
    TTable members;
    onTestDatabase(members, "U_MEMBER");
    members.IndexFieldNames("GROUP_ID");
    members.Open();
    // In GROUP_ID order, group 9 sorts after groups 3 and 4, so Last lands on the new row.
    members.Last();
    EXPECT_TRUE(members.FieldByName("MEMBER_ID").IsNull());
    members.Edit();
    members.FieldByName("MEMBER_ID").AsInteger(2);
    members.Post();
    EXPECT_EQ(table("select member_id from u_member where group_id = 9"), "2;");
    // This update changes member_id from 2 to 7 behind the table's back. The table still holds 2
    // as the original value, so the next Post matches no row and is expected to throw.
    exec("update u_member set member_id = 7 where group_id = 9");
    members.Edit();
    members.FieldByName("MEMBER_ID").AsInteger(3);
    EXPECT_THROW(members.Post(), EDatabaseError);  // changed by someone else meanwhile
}

TEST_P(TableTest, LiveQueryWritesBackToItsTable) {
    // The query reads one table with a parameter. The statement text uses tabs and mixed-case
    // names.
    auto q = query({"select\t*", "from\tRECURRING", "where\tUSERID = :theUser"});
    exec("insert into recurring (id, userid, title, wiederholung) values (1, 5, 'Jour fixe', 1)");
    q->ParamByName("theUser").AsInteger(5);
    // With RequestLive set, edits and appends are expected to be written into RECURRING.
    q->RequestLive(true);
    q->Open();
    ASSERT_TRUE(q->CanModify());
    q->Edit();
    // The field names differ in case from the columns (Wiederholung, LetzterEintrag), so field
    // lookup is expected to ignore case.
    q->FieldByName("Wiederholung").AsInteger(3);
    q->FieldByName("LetzterEintrag").Clear();
    q->Post();
    q->Append();
    q->FieldByName("ID").AsInteger(2);
    q->FieldByName("UserId").AsInteger(5);
    q->FieldByName("Title").AsUtf8("Neu");
    q->Post();
    // Row 2's wiederholung was never set and reads back empty.
    EXPECT_EQ(table("select id, wiederholung, title from recurring order by id"), "1,3,Jour fixe;2,,Neu;");

    // A single table, with or without a scalar subquery in the select list, is expected to stay
    // editable. A two-table join, an outer join or a union is expected to be read-only.
    struct Case {
        const char* sql;
        bool live;
    } cases[] = {
        {"select id, title from recurring", true},
        {"select r.id from recurring r, orvella o where r.id = o.recurringid", false},
        {"select p.name from project p left outer join orvella o on o.project = p.id", false},
        {"select id from recurring union select id from orvella", false},
        {"select (select max(id) from orvella) as m, id from recurring", true},
    };
    for (const auto& c : cases) {
        auto other = query({c.sql});
        other->RequestLive(true);
        other->Open();
        EXPECT_EQ(other->CanModify(), c.live) << c.sql;
    }
    // Without RequestLive even a single-table query is read-only, and Edit throws.
    auto notLive = query({"select * from recurring"});
    notLive->Open();
    EXPECT_FALSE(notLive->CanModify());
    EXPECT_THROW(notLive->Edit(), EDatabaseError);
}
