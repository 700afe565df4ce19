// Two connections on one database, as two planners have them: a row changed or deleted by
// one is not overwritten by the other, and a clash on a key is told apart; on both backends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DbTestEnvironment.h"
#include "platform/db/TTable.h"

// Both tables work on the one orvella row with id 1. mine goes through OrvellarDB, theirs through
// a second TDatabase, "Other", opened on alias TESTDB, so the two act like two users.
class TwoConnectionsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // alarmdate starts out null, which a case below turns into a value.
        exec(
            "insert into orvella (id, userid, startdate, enddate, title, esteffort, alarmdate) values "
            "(1, 7, '2026-03-02 09:00:00.000', '2026-03-02 10:00:00.000', 'Termin', 2.5, null)");
        other.DatabaseName("Other");
        other.AliasName("TESTDB");
        // LoginPrompt(false) lets the second connection open without asking for a login.
        other.LoginPrompt(false);
        mine.DatabaseName("OrvellarDB");
        theirs.DatabaseName("Other");
        for (TTable* t : {&mine, &theirs}) {
            t->TableName("ORVELLA");
            // Both tables are filtered to ID = 1, so each sees only the shared row.
            t->Filter("ID = 1");
            t->Filtered(true);
        }
    }

    std::string title() { return scalar("select title from orvella where id = 1"); }

    TDatabase other;
    TTable mine, theirs;
};
ORV_BOTH_BACKENDS(TwoConnectionsTest);

TEST_P(TwoConnectionsTest, AWriteOverAnotherConnectionsChangeIsRefusedAndKeepsTheTypedValues) {
    // In every case mine reads the row and starts an edit, then theirs changes or deletes it.
    // mine's Post must then throw ERecordChanged, stay in edit state and keep the typed title, and
    // a later Delete must be refused as well.
    struct Case {
        const char* what;
        std::function<void(TTable&)> otherChange;  // on the other connection, after this one read the row
    } cases[] = {
        {"the same column",
         [](TTable& t) {
             t.Edit();
             t.FieldByName("TITLE").AsUtf8("Titel von B");
             t.Post();
         }},
        {"another column",
         [](TTable& t) {
             t.Edit();
             t.FieldByName("ESTEFFORT").AsFloat(4);
             t.Post();
         }},
        {"a null made a value",
         [](TTable& t) {
             t.Edit();
             t.FieldByName("ALARMDATE").AsTimestamp(Timestamp{2026, 3, 2, 8, 45, 0, 0});
             t.Post();
         }},
        {"the row deleted", [](TTable& t) { t.Delete(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh row, because the previous case changed or deleted it.
        exec("delete from orvella");
        exec(
            "insert into orvella (id, userid, startdate, enddate, title, esteffort) values "
            "(1, 7, '2026-03-02 09:00:00.000', '2026-03-02 10:00:00.000', 'Termin', 2.5)");
        mine.Open();
        theirs.Open();
        mine.Edit();
        mine.FieldByName("TITLE").AsUtf8("Titel von A");
        // theirs acts after mine has read the row, so mine's remembered values are stale from here
        // on.
        c.otherChange(theirs);
        try {
            mine.Post();
            // This line is reached only if Post did not throw.
            ADD_FAILURE() << "A's post overwrote B's change";
        } catch (const ERecordChanged& e) {
            EXPECT_STREQ(e.what(), "Der Datensatz wurde von einem anderen Benutzer geändert.");
        }
        EXPECT_EQ(mine.State(), dsEdit);
        EXPECT_EQ(mine.FieldByName("TITLE").AsUtf8(), "Titel von A") << "the typed value stays";
        mine.Cancel();
        // After Cancel, mine still holds the stale original values, so even a delete finds no
        // matching row.
        EXPECT_THROW(mine.Delete(), ERecordChanged) << "a delete of the changed row is refused too";
        mine.Close();
        theirs.Close();
    }
    // The delete case runs last, and nothing inserts the row again afterwards.
    EXPECT_EQ(scalar("select count(*) from orvella"), "0") << "the last case's row stays deleted";
}

TEST_P(TwoConnectionsTest, WritesOfRowsNobodyElseTouchedGoThrough) {
    // Both tables read the same row. Only mine writes at first, and each of its posts must match
    // the values it wrote the time before.
    mine.Open();
    theirs.Open();
    mine.Edit();
    mine.FieldByName("TITLE").AsUtf8("Titel von A");
    mine.FieldByName("ESTEFFORT").AsFloat(0.1);
    mine.Post();
    // A post compares the values as read: a float, a null and a date-time match themselves.
    mine.Edit();
    mine.FieldByName("TITLE").AsUtf8("Noch einmal A");
    mine.Post();
    EXPECT_EQ(title(), "Noch einmal A");
    // theirs still holds the values read before mine's posts; Refresh picks up mine's values, so
    // its own edit and delete can find the row.
    theirs.Refresh();
    theirs.Edit();
    theirs.FieldByName("TITLE").AsUtf8("Titel von B");
    theirs.Post();
    EXPECT_EQ(title(), "Titel von B");
    theirs.Delete();
    EXPECT_EQ(scalar("select count(*) from orvella"), "0");
}

// Id 1 is already taken by the fixture row, so the error must be EKeyViolation, not
// ERecordChanged. The table stays in insert state with its typed values, so changing only ID lets
// the second Post succeed: 2 rows in all.
TEST_P(TwoConnectionsTest, AnInsertOnATakenKeyIsAKeyViolation) {
    theirs.Open();
    theirs.Append();
    theirs.FieldByName("ID").AsInteger(1);
    theirs.FieldByName("USERID").AsInteger(7);
    theirs.FieldByName("STARTDATE").AsTimestamp(Timestamp{2026, 3, 3, 9, 0, 0, 0});
    theirs.FieldByName("ENDDATE").AsTimestamp(Timestamp{2026, 3, 3, 10, 0, 0, 0});
    theirs.FieldByName("TITLE").AsUtf8("Zweiter");
    EXPECT_THROW(theirs.Post(), EKeyViolation);
    EXPECT_EQ(theirs.State(), dsInsert);
    theirs.FieldByName("ID").AsInteger(2);
    theirs.Post();
    EXPECT_EQ(scalar("select count(*) from orvella"), "2");
}
