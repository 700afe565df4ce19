// Reading and writing field values on both backends: nulls, conversions between the
// value kinds, the German decimal comma, and the types of expression columns.
#include <gtest/gtest.h>

#include "DbTestEnvironment.h"
#include "platform/db/SqlText.h"
#include "platform/db/TTable.h"

// Fixture for every test below: two rows go into orvella, then the table opens on ORVELLA. Row 1
// fills the effort, unit and percent columns. Row 2 leaves them null.
class FieldTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped backend has no database, so nothing may be inserted.
        if (IsSkipped()) return;
        exec(
            "insert into orvella (id, userid, startdate, enddate, title, esteffort, effortunit, percentcompleted) "
            "values (1, 7, '2024-03-05 00:00:00.000', '2024-03-05 10:30:00.000', '42', 2.5, 'h', 80)");
        exec(
            "insert into orvella (id, userid, startdate, enddate, title) values "
            "(2, 7, '2024-03-06 00:00:00.000', '2024-03-06 00:00:00.000', 'zwei')");
        table.DatabaseName("OrvellarDB");
        table.TableName("ORVELLA");
        // Opening after both inserts puts the table on row 1, with row 2 as the next record.
        table.Open();
    }
    TTable table;
};
ORV_BOTH_BACKENDS(FieldTest);

// Every field of row 1 is read as text. A number field is also read as an integer and a float.
// Otherwise both numeric getters must throw EDatabaseError. For example, ESTEFFORT holds 2.5,
// which reads as 3, as 2.5, and as the text "2,5" with the German comma.
TEST_P(FieldTest, ValuesReadAsEveryKind) {
    struct Case {
        const char* field;
        bool number;  // false: reading it as a number is refused
        int asInteger;
        double asFloat;
        const char* asText;
        bool isNull;
    } cases[] = {
        {"ESTEFFORT", true, 3, 2.5, "2,5", false},  // rounds to the nearest integer
        {"PERCENTCOMPLETED", true, 80, 80.0, "80", false},
        {"TITLE", true, 42, 42.0, "42", false},  // text that holds a number
        {"EFFORTUNIT", false, 0, 0.0, "h", false},
        {"ALARMBEFORE", true, 0, 0.0, "", true},
        {"DESCRIPTION", true, 0, 0.0, "", true},
        {"ENDDATE", false, 0, 0.0, "05.03.2024 10:30:00", false},
        {"STARTDATE", false, 0, 0.0, "05.03.2024", false},  // midnight shows the date alone
    };
    // Null fields read as 0 and as empty text even when they are text columns, as DESCRIPTION
    // shows.
    for (const auto& c : cases) {
        TField& f = table.FieldByName(c.field);
        EXPECT_EQ(f.IsNull(), c.isNull) << c.field;
        EXPECT_EQ(f.AsUtf8(), c.asText) << c.field;
        // Only the refusal is checked for dates and non-numeric text, so asInteger and asFloat are
        // not used for them.
        if (!c.number) {
            EXPECT_THROW(f.AsInteger(), EDatabaseError) << c.field;
            EXPECT_THROW(f.AsFloat(), EDatabaseError) << c.field;
            continue;
        }
        EXPECT_EQ(f.AsInteger(), c.asInteger) << c.field;
        EXPECT_DOUBLE_EQ(f.AsFloat(), c.asFloat) << c.field;
    }
}

// Each getter reads the record the table stands on where it is buffered, and the values being
// edited while an edit or insert runs: after every step it gives what that record holds now.
TEST_P(FieldTest, GettersFollowTheCurrentRecordThroughEditsAndMoves) {
    // One value from each getter kind, so a whole record's state can be compared with a single ==.
    struct Read {
        int percent;
        double effort;
        Timestamp end;
        std::string unit;
        bool operator==(const Read&) const = default;
    };
    auto read = [&] {
        return Read{table.FieldByName("PERCENTCOMPLETED").AsInteger(), table.FieldByName("ESTEFFORT").AsFloat(),
                    table.FieldByName("ENDDATE").AsTimestamp(), table.FieldByName("EFFORTUNIT").AsUtf8()};
    };
    auto write = [&](const Read& r) {
        table.FieldByName("PERCENTCOMPLETED").AsInteger(r.percent);
        table.FieldByName("ESTEFFORT").AsFloat(r.effort);
        table.FieldByName("ENDDATE").AsTimestamp(r.end);
        table.FieldByName("EFFORTUNIT").AsUtf8(r.unit);
    };
    // first is row 1 as inserted. edited changes every field, including the seconds and
    // milliseconds of the timestamp, so a lost part would show.
    const Read first{80, 2.5, {2024, 3, 5, 10, 30, 0, 0}, "h"}, edited{15, 0.75, {2025, 1, 2, 3, 4, 5, 6}, "d"};
    const Read second{0, 0.0, {2024, 3, 6, 0, 0, 0, 0}, ""};  // nulls read as 0 and empty
    EXPECT_EQ(read(), first);
    table.Edit();
    write(edited);
    EXPECT_EQ(read(), edited);
    // Cancel drops the edited values, and the getters return to the buffered record.
    table.Cancel();
    EXPECT_EQ(read(), first);
    table.Edit();
    write(edited);
    table.Post();
    EXPECT_EQ(read(), edited);
    // Moving away and back after Post shows the posted values were kept in the buffer, not only in
    // the edit.
    table.Next();
    EXPECT_EQ(read(), second);
    table.Prior();
    EXPECT_EQ(read(), edited);
    // UpdateBuffer changes only the buffered copy of the record whose ID is 1. Refresh rereads it
    // from the database, where percent is still 15.
    EXPECT_TRUE(table.UpdateBuffer("ID", FieldValue(1), {{"PERCENTCOMPLETED", FieldValue(99)}}));
    EXPECT_EQ(read().percent, 99);
    table.Refresh();
    EXPECT_EQ(read(), edited);  // as stored
    // A new record reads as zeros, an empty text and a default Timestamp until it is written.
    // Cancel then returns to row 1.
    table.Insert();
    EXPECT_EQ(read(), (Read{0, 0.0, Timestamp{}, ""}));
    write(first);
    EXPECT_EQ(read(), first);
    table.Cancel();
    EXPECT_EQ(read(), edited);
    // a date-time written as a date alone reads as that date
    exec("insert into orvella (id, userid, startdate, enddate, title) values (3, 7, '2024-03-07', '2024-03-07', 'drei')");
    // Row 3 was inserted beside the table, so it is only seen after Refresh. Last moves onto it.
    table.Refresh();
    table.Last();
    EXPECT_EQ(table.FieldByName("ENDDATE").AsTimestamp(), (Timestamp{2024, 3, 7, 0, 0, 0, 0}));
    EXPECT_EQ(table.FieldByName("ENDDATE").AsUtf8(), "07.03.2024");
}

// Each case writes text into row 1 and rereads it after Refresh, so readBack shows what was
// stored. For example, "3.5" is stored and reads back as "3,5". Refused text throws when written,
// and Cancel leaves the record unedited for the next case.
TEST_P(FieldTest, TextWrittenToTypedFieldsIsConverted) {
    struct Case {
        const char* field;
        const char* text;
        const char* readBack;  // nullptr: refused
    } cases[] = {
        {"ESTEFFORT", "1,25", "1,25"},
        {"ESTEFFORT", "3.5", "3,5"},
        {"ESTEFFORT", "", ""},
        {"ESTEFFORT", "viel", nullptr},
        {"PERCENTCOMPLETED", " 15 ", "15"},
        {"PERCENTCOMPLETED", "1,5", nullptr},
        {"ALARMDATE", "2024-12-24 18:00:00", "24.12.2024 18:00:00"},
        {"ALARMDATE", "24.12.2024", nullptr},
        {"TITLE", "", ""},
    };
    for (const auto& c : cases) {
        table.Edit();
        TField& f = table.FieldByName(c.field);
        if (!c.readBack) {
            EXPECT_THROW(f.AsUtf8(c.text), EDatabaseError) << c.text;
            table.Cancel();
            continue;
        }
        f.AsUtf8(c.text);
        table.Post();
        table.Refresh();
        EXPECT_EQ(table.FieldByName(c.field).AsUtf8(), c.readBack) << c.text;
    }
}

// Size is 0 for every column but text. For text columns, the display width equals the size, while
// the other columns here show 10.
TEST_P(FieldTest, FieldsDescribeTheirColumns) {
    struct Case {
        const char* field;
        TFieldType type;
        int size, displayWidth;
    } cases[] = {
        {"ID", ftInteger, 0, 10},      {"TITLE", ftString, 64, 64},      {"EFFORTUNIT", ftString, 1, 1},
        {"ESTEFFORT", ftFloat, 0, 10}, {"STARTDATE", ftDateTime, 0, 10},
    };
    for (const auto& c : cases) {
        TField& f = table.FieldByName(c.field);
        EXPECT_EQ(f.DataType(), c.type) << c.field;
        EXPECT_EQ(f.Size(), c.size) << c.field;
        EXPECT_EQ(f.DisplayWidth(), c.displayWidth) << c.field;
        EXPECT_TRUE(sameName(f.DisplayLabel(), c.field)) << f.DisplayLabel();  // the server gives lower case
        EXPECT_TRUE(f.Visible());
    }
    // FindField signals an unknown name with nullptr, but FieldByName throws.
    EXPECT_EQ(table.FieldCount(), 18);
    EXPECT_EQ(table.FindField("nothing"), nullptr);
    EXPECT_THROW(table.FieldByName("nothing"), EDatabaseError);

    // Expression columns get types from their values: max of an integer is ftInteger, max of a
    // float is ftFloat, and count is ftInteger. The join yields two columns named id.
    auto q =
        query({"select max(o.id), max(o.esteffort), count(*), o.id, p.id from orvella o left join project p "
               "on p.id = o.project group by o.id, p.id"});
    q->Open();
    EXPECT_EQ(q->Fields(0).DataType(), ftInteger);
    EXPECT_EQ(q->Fields(1).DataType(), ftFloat);
    EXPECT_EQ(q->Fields(2).DataType(), ftInteger);
    // a second column of the same name gets a number
    EXPECT_EQ(q->Fields(3).FieldName().size() + 2, q->Fields(4).FieldName().size());
}

// Clearing row 1's effort and posting leaves two nulls, because row 2 never had one.
TEST_P(FieldTest, ClearWritesNull) {
    table.Edit();
    table.FieldByName("ESTEFFORT").Clear();
    table.Post();
    auto q = query({"select count(*) from orvella where esteffort is null"});
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
}
