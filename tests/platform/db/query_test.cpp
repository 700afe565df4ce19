// Queries on both backends: named parameters, RowsAffected, the planner's spellings of
// tables and columns, nulls, date-times, text character sets and key rules.
#include <gtest/gtest.h>

#include "DbTestEnvironment.h"
#include "shownRecords.h"
#include "vok/STRING.h"
#include "vok/charset.h"

// Fixture for the query tests; each test builds its rows through the DbTest helpers (query, exec,
// scalar) and checks what the backend returns.
class QueryTest : public DbTest {
protected:
    // Inserts one user_tab row through four named parameters; the name is bound with AsUtf8, so
    // callers may pass the c_str of any std::string built on the spot.
    void addUser(int id, int type, const char* name, int permissions) {
        auto q =
            query({"insert into user_tab ( id, type, username, permissions ) values( :id, :type, :name, :perms )"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("type").AsInteger(type);
        q->ParamByName("name").AsUtf8(name);
        q->ParamByName("perms").AsInteger(permissions);
        q->ExecSQL();
    }
};
// Registers the parameterised fixture, so each TEST_P below runs once for each backend.
ORV_BOTH_BACKENDS(QueryTest);

TEST_P(QueryTest, NamedParametersBindTheirValues) {
    addUser(1, 0, "anna", -1);
    addUser(2, 1, "team", 0);
    // The statement is given as separate lines with tabs between words, and upper() on both sides
    // makes the match ignore case, so "ANNA" finds the row stored in lower case.
    auto q = query({"select\tid, LastExport, LastTask", "from\tuser_tab", "where\tupper(username) = upper(:theUser)"});
    q->ParamByName("theUser").AsUtf8("ANNA");
    q->Open();
    ASSERT_FALSE(q->Eof());
    // FieldByName ignores case: the column selected as LastExport is read below both as lastexport
    // and as LastExport.
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("lastexport").AsInteger(), 0);  // null reads as 0
    EXPECT_TRUE(q->FieldByName("LastExport").IsNull());
    // Only one user's name matches, so a single Next reaches Eof.
    q->Next();
    EXPECT_TRUE(q->Eof());
}

TEST_P(QueryTest, ParameterUsedTwiceAndColonsInsideLiteralsAreNotParameters) {
    addUser(3, 0, "it's:me", 5);
    auto q = query({"select id, username || ':x' as tag from user_tab",
                    "where (id = :theId or permissions = :theId) and username <> ':theId' and username = 'it''s:me'"});
    // :theId appears twice but makes one parameter; ':theId' and the doubled quote in 'it''s:me'
    // sit inside string literals, so neither adds a parameter.
    ASSERT_EQ(q->Params().Count(), 1);
    // Parameter names are matched regardless of case: "THEID" finds :theId.
    q->ParamByName("THEID").AsInteger(3);
    q->Open();
    ASSERT_FALSE(q->IsEmpty());
    EXPECT_EQ(q->FieldByName("tag").AsUtf8(), "it's:me:x");
    // An unknown parameter name throws rather than returning a null parameter.
    EXPECT_THROW(q->ParamByName("missing"), EDatabaseError);
}

TEST_P(QueryTest, ParametersFollowTheTextAndKeepValuesOfNamesStillThere) {
    auto q = query({"select id from user_tab where id = :a and type = :b"});
    q->ParamByName("a").AsInteger(7);
    // Replacing the text rebuilds the parameter list from it: a is still there and keeps its 7, c
    // is new and null, b is gone.
    q->SQL().Clear();
    q->SQL().Add("select id from user_tab where id = :a or id = :c");
    ASSERT_EQ(q->Params().Count(), 2);
    EXPECT_EQ(q->ParamByName("a").Value(), FieldValue(7));
    EXPECT_TRUE(q->ParamByName("c").IsNull());
    EXPECT_EQ(q->Params().FindParam("b"), nullptr);
}

TEST_P(QueryTest, RowsAffectedCountsTheRowsOfAnUpdateOrDelete) {
    // Types follow i % 2: ids 1 and 3 get type 1 and ids 2 and 4 type 0, so the update below
    // touches exactly 2 rows.
    for (int i = 1; i <= 4; ++i) addUser(i, i % 2, ("u" + std::to_string(i)).c_str(), 0);
    auto update = query({"update user_tab set permissions = :p where type = :t"});
    update->ParamByName("p").AsInteger(9);
    update->ParamByName("t").AsInteger(1);
    update->ExecSQL();
    EXPECT_EQ(update->RowsAffected(), 2);
    auto del = query({"delete from user_tab where id > :id"});
    del->ParamByName("id").AsInteger(10);
    // No id is above 10; a delete matching nothing reports 0 and raises no error.
    del->ExecSQL();
    EXPECT_EQ(del->RowsAffected(), 0);
}

TEST_P(QueryTest, MixedCaseTableAndColumnNamesConcatenationAndOuterJoin) {
    exec("insert into project (id, name) values (1, 'Haus')");
    // The table is written ORVELLA here and Orvella below; both inserts reach the same table.
    exec(
        "insert into ORVELLA (ID, USERID, STARTDATE, ENDDATE, TITLE, PROJECT, ESTEFFORT) values "
        "(1, 1, '2024-03-01 08:00:00.000', '2024-03-01 09:00:00.000', 'Dach', 1, 2.5)");
    exec(
        "insert into Orvella (id, userid, startdate, enddate, title) values "
        "(2, 1, '2024-03-02 08:00:00.000', '2024-03-02 09:00:00.000', 'Keller')");
    // Row 2 has no estEffort, so the filter leaves only row 1 (2.5), whose label joins its project
    // name and title.
    auto q = query({"select Orvella.id, Project.name || '-' || Orvella.title as label",
                    "from orvella left OUTER JOIN Project on (Project.ID = Orvella.Project)",
                    "where Orvella.USERID = :theUser and (ORVELLA.estEffort is not null and ORVELLA.estEffort > 0)",
                    "order by Orvella.ID"});
    q->ParamByName("theUser").AsInteger(1);
    q->Open();
    EXPECT_EQ(shownRecords(*q), 1);
    EXPECT_EQ(q->FieldByName("LABEL").AsUtf8(), "Haus-Dach");
    // Ordered by id, the last row is row 2, the one without a project, so the outer join gives it
    // a null name.
    auto all =
        query({"select o.title, p.name from orvella o left outer join project p on p.id = o.project order by o.id"});
    all->Open();
    all->Last();
    EXPECT_EQ(all->FieldByName("name").AsUtf8(), "");  // no project: null reads as empty text
    // The table name is given in upper case and the column is read by position, as count(*) has no
    // named column.
    auto members = query({"select count(*) from U_MEMBER"});
    members->Open();
    EXPECT_EQ(members->Fields(0).AsInteger(), 0);
}

TEST_P(QueryTest, DateTimesComeBackEqualToTheMillisecond) {
    // The leap day with 999 ms and the 1 ms value check that milliseconds survive at both ends of
    // their range.
    const Timestamp values[] = {
        {2024, 2, 29, 23, 59, 59, 999}, {1999, 12, 31, 0, 0, 0, 0}, {2030, 1, 1, 12, 30, 15, 1}};
    int id = 0;
    for (const Timestamp& t : values) {
        auto ins = query({"insert into activities (id, starttime) values (:id, :start)"});
        ins->ParamByName("id").AsInteger(++id);
        ins->ParamByName("start").AsTimestamp(t);
        ins->ExecSQL();
        // The row is found by equality on the same timestamp, so the stored form must compare
        // equal to what was bound, not just read back equal.
        auto q = query({"select starttime from activities where id = :id and starttime = :start"});
        q->ParamByName("id").AsInteger(id);
        q->ParamByName("start").AsTimestamp(t);
        q->Open();
        ASSERT_FALSE(q->IsEmpty()) << formatTimestamp(t);
        EXPECT_EQ(q->Fields(0).AsTimestamp(), t);
        EXPECT_EQ(q->Fields(0).DataType(), ftDateTime);
    }
    // ordering and comparing work on the stored form
    auto q = query({"select id from activities where starttime > :d order by starttime"});
    // Ids 1 (2024) and 3 (2030) are later than 2000-01-01; ordered by starttime, id 1 comes first.
    q->ParamByName("d").AsTimestamp({2000, 1, 1, 0, 0, 0, 0});
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    // An integer field read as UTF-8 text gives its decimal digits.
    EXPECT_EQ(q->FieldByName("id").AsUtf8(), "1");
}

TEST_P(QueryTest, DateTimesAndNullDateTimes) {
    auto ins = query({"insert into activities (id, starttime) values (1, :s)"});
    ins->ParamByName("s").AsTimestamp({2024, 3, 5, 14, 7, 9, 0});
    ins->ExecSQL();
    // Row 2 is inserted without a starttime, so it reads back null.
    exec("insert into activities (id) values (2)");
    auto q = query({"select starttime from activities order by id"});
    q->Open();
    EXPECT_EQ(q->Fields(0).AsTimestamp(), (Timestamp{2024, 3, 5, 14, 7, 9, 0}));
    // As text a date-time reads day.month.year hours:minutes:seconds.
    EXPECT_EQ(q->Fields(0).AsUtf8(), "05.03.2024 14:07:09");
    q->Next();
    EXPECT_EQ(q->Fields(0).AsTimestamp(), Timestamp{});  // null is day 0
    EXPECT_EQ(q->Fields(0).AsUtf8(), "");
}

TEST_P(QueryTest, TextIsHandedOverAsWindows1252WhereItFitsElseAsUtf8) {
    struct Case {
        const char* utf8;
        int charset;
    } cases[] = {
        {"plain", vok::CHARSET_ASCII},
        {"M\xC3\xBC"
         "ller \xE2\x82\xAC",
         vok::CHARSET_ANSI},                       // ü and the euro sign have 1252 codes
        {"\xE2\x98\x83 snow", vok::CHARSET_UTF8},  // the snowman has none
    };
    int id = 0;
    // Each value is stored and read back: the returned STRING takes the narrowest charset that
    // holds the text (ASCII, then ANSI for Windows-1252, else UTF-8), while toStdString still
    // yields the original UTF-8 bytes.
    for (const auto& c : cases) {
        auto ins = query({"insert into project (id, name) values (:id, :name)"});
        ins->ParamByName("id").AsInteger(++id);
        ins->ParamByName("name").AsString(vok::STRING::fromUtf8(c.utf8));
        ins->ExecSQL();
        auto q = query({"select name from project where id = :id"});
        q->ParamByName("id").AsInteger(id);
        q->Open();
        vok::STRING s = q->Fields(0).AsString();
        EXPECT_EQ(s.getCharset(), c.charset) << c.utf8;
        EXPECT_EQ(s.toStdString(), c.utf8);
    }
    // a Windows-1252 string is stored as UTF-8
    vok::STRING ansi(
        "Gr\xFC\xDF"
        "e");
    // The bytes are marked as Windows-1252, so the check below expects the database to hold their
    // UTF-8 encoding, not the raw bytes.
    ansi.setCharset(vok::CHARSET_ANSI);
    auto ins = query({"insert into project (id, name) values (9, :name)"});
    ins->ParamByName("name").AsString(ansi);
    ins->ExecSQL();
    EXPECT_EQ(scalar("select name from project where id = 9"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}

TEST_P(QueryTest, KeysThePlannerReliesOn) {
    struct Case {
        const char* first;
        const char* second;
        bool secondFails;
    } cases[] = {
        {"insert into project (id, name) values (1, 'Alpha')", "insert into project (id, name) values (2, 'alpha')",
         true},
        {"insert into u_rights (user_id, group_id) values (5, 7)",
         "insert into u_rights (user_id, group_id) values (5, 7)", true},
        {"insert into acls (orvellar_id, user_id, permissions) values (1, 2, 3)",
         "insert into acls (orvellar_id, user_id, permissions) values (1, 2, 0)", true},
        {"insert into u_member (group_id, member_id) values (1, 2)",
         "insert into u_member (group_id, member_id) values (1, 2)", false},
        {"insert into user_tab (id, type, username) values (1, 0, 'a')",
         "insert into user_tab (id, type, username) values (1, 0, 'b')", true},
    };
    // Each case inserts a row and then a second one that a key must refuse or allow: project names
    // differing only in case, a repeated u_rights pair, a repeated acls pair with other
    // permissions, and a repeated user_tab id are refused; a repeated u_member pair is accepted.
    for (const auto& c : cases) {
        exec(c.first);
        if (c.secondFails)
            EXPECT_THROW(exec(c.second), EDatabaseError) << c.second;
        else
            EXPECT_NO_THROW(exec(c.second)) << c.second;
    }
}

TEST_P(QueryTest, OrvellaRowsInsertedWithoutIdTakeTheHighestPlusOne) {
    EXPECT_EQ(scalar("select max(id) from orvella"), "");  // empty table: the next id is 1
    // With 41 as the only id, the insert without an id must receive 42.
    exec("insert into orvella (id, userid, startdate, enddate, title) values (41, 1, '2024-01-01', '2024-01-01', 'a')");
    exec("insert into orvella (userid, startdate, enddate, title) values (1, '2024-01-02', '2024-01-02', 'b')");
    EXPECT_EQ(scalar("select id from orvella where title = 'b'"), "42");
}

TEST_P(QueryTest, DatabaseErrorsCarryTheEnginesMessage) {
    try {
        // A select on a missing table fails; if exec returned instead, FAIL below ends the test.
        exec("select * from no_such_table");
        FAIL() << "no error";
    } catch (const Exception& e) {  // the layer's root class catches it
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    }
}

TEST_P(QueryTest, UniDirectionalQueryMovesForwardOnly) {
    // names of different lengths before the id: each record's id lies elsewhere in its bytes
    for (int i = 1; i <= 3; ++i) addUser(i, 0, std::string(static_cast<std::size_t>(i * i * 5), 'u').c_str(), 0);
    auto q = query({"select username, id from user_tab order by id"});
    // UniDirectional allows only forward moves: Prior and First then throw and the dataset cannot
    // be modified.
    q->UniDirectional(true);
    q->Open();
    std::vector<int> ids;
    // The id is read by position 1 because username is column 0.
    for (; !q->Eof(); q->Next()) ids.push_back(q->Fields(1).AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_THROW(q->Prior(), EDatabaseError);
    EXPECT_THROW(q->First(), EDatabaseError);
    EXPECT_FALSE(q->CanModify());
}

TEST_P(QueryTest, TransactionsCommitAndRollBack) {
    db_->StartTransaction();
    EXPECT_TRUE(db_->InTransaction());
    addUser(1, 0, "kept", 0);
    db_->Commit();
    db_->StartTransaction();
    addUser(2, 0, "dropped", 0);
    // The rollback drops user 2 and ends the transaction, so one row remains and a Commit with
    // none open throws.
    db_->Rollback();
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(scalar("select count(*) from user_tab"), "1");
    EXPECT_THROW(db_->Commit(), EDatabaseError);
}

TEST_P(QueryTest, FieldsOutliveAReopenAndAFailedRefreshClosesTheQuery) {
    // max(id) over the empty table gives one row whose value is null.
    auto q = query({"select max(id) as top from user_tab"});
    q->Open();
    TField& top = q->FieldByName("TOP");
    EXPECT_TRUE(top.IsNull());
    addUser(4, 0, "dora", 0);
    q->Refresh();
    // Refresh reruns the statement but keeps the TField objects, so the reference taken before
    // still works and now holds 4 as an integer.
    EXPECT_EQ(&q->FieldByName("top"), &top);  // the same field, now with a value
    EXPECT_EQ(top.AsInteger(), 4);
    EXPECT_EQ(top.DataType(), ftInteger);

    auto t = query({"select * from activities"});
    t->Open();
    // The text of an open query is replaced; Refresh runs the new text, fails, and leaves the
    // query closed, so Next throws as well.
    t->SQL().Text("select * from no_such_table");
    EXPECT_THROW(t->Refresh(), EDatabaseError);
    EXPECT_FALSE(t->Active());
    EXPECT_THROW(t->Next(), EDatabaseError);
}
