// Text fields know how many characters their column takes, on both backends, and a longer
// text set in code is cut to that many characters, never inside a character.
#include <gtest/gtest.h>

#include "DbTestEnvironment.h"
#include "platform/db/TTable.h"

namespace {

// A count of zero or less gives an empty string. The cases below use this to build texts whose
// character count differs from their byte count.
std::string repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

}  // namespace

class StringSizeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base setup has skipped the test, no rows are inserted.
        if (IsSkipped()) return;
        exec("insert into project (id, name) values (1, 'Kunde A')");
        exec(
            "insert into orvella (id, userid, startdate, enddate, title, project) "
            "values (1, 7, '2024-03-05 00:00:00.000', '2024-03-05 10:30:00.000', 'eins', 1)");
    }
    // What the title of row 1 reads after the table set it to this text and posted it.
    std::string storedTitle(const std::string& text) {
        // Edit works on the current record, which is row 1, the only one inserted. The title is
        // read back through SQL, so the result is what the backend stored rather than what the
        // field held.
        TTable table;
        table.DatabaseName("OrvellarDB");
        table.TableName("ORVELLA");
        table.Open();
        table.Edit();
        table.FieldByName("TITLE").AsUtf8(text);
        table.Post();
        return scalar("select title from orvella where id = 1");
    }
};
ORV_BOTH_BACKENDS(StringSizeTest);

// Sizes come from the declared length: char(8) gives 8 and varchar(20) gives 20. Varchar without a
// length, text, expressions, integers and timestamps give 0. Aliases and both join forms keep the
// size of the source column. Any column with a positive size must also be ftString.
TEST_P(StringSizeTest, QueryFieldsKnowTheirColumnsSize) {
    exec("create table sized (c char(8), v varchar(20), u varchar, t text)");
    struct Case {
        const char* sql;
        int sizes[4];  // of the result's columns in order; 0: no limit
    } cases[] = {
        {"select o.title, p.name, o.description, o.effortunit from orvella o left outer join project p "
         "on (p.id = o.project)",
         {64, 64, 255, 1}},
        {"select o.alarmunit, p.name as projectName, o.location, o.command from orvella o, project p "
         "where p.id = o.project",
         {8, 64, 64, 255}},
        {"select c, v, u, t from sized", {8, 20, 0, 0}},
        {"select p.name || '-' || o.title, lower(o.title), o.id, o.startdate from orvella o, project p", {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        auto q = query({c.sql});
        q->Open();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q->Fields(i).Size(), c.sizes[i]) << c.sql << " column " << i;
            if (c.sizes[i] > 0) {
                EXPECT_EQ(q->Fields(i).DataType(), ftString) << c.sql << " column " << i;
            }
        }
    }
}

// A string field declared without a size takes the column's 64, and an integer field stays 0. A
// declared 255 is overridden by the column's 64.
TEST_P(StringSizeTest, DeclaredFieldsTakeTheColumnsSize) {
    TTable table;
    table.DatabaseName("OrvellarDB");
    table.TableName("project.db");
    TField& id = table.AddField("ID", ftInteger);
    TField& unsized = table.AddField("NAME", ftString);
    table.Open();
    EXPECT_EQ(id.Size(), 0);
    EXPECT_EQ(unsized.Size(), 64);
    table.Close();

    TTable wider;
    wider.DatabaseName("OrvellarDB");
    wider.TableName("project.db");
    TField& name = wider.AddField("NAME", ftString, 255);
    wider.Open();
    EXPECT_EQ(name.Size(), 64);  // what the column holds, not what was hoped for
}

// The cut counts characters, not bytes. Sixty-three "a" plus "ä" is 65 bytes and is kept whole.
// After 63 "a", the second "€" is dropped whole rather than split by bytes. An emoji of four bytes
// counts as one character.
TEST_P(StringSizeTest, LongerTextSetInCodeIsCutToTheColumnsCharacters) {
    struct Case {
        std::string text, stored;
    } cases[] = {
        {repeated("a", 64), repeated("a", 64)},
        {repeated("a", 70), repeated("a", 64)},
        {repeated("a", 63) + "ä", repeated("a", 63) + "ä"},  // 65 bytes, 64 characters
        {repeated("a", 64) + "ä", repeated("a", 64)},
        {repeated("ä", 64), repeated("ä", 64)},               // 128 bytes
        {repeated("a", 63) + "€€", repeated("a", 63) + "€"},  // never half a character
        {repeated("€", 65), repeated("€", 64)},
        {repeated("a", 63) + "\U0001F600", repeated("a", 63) + "\U0001F600"},  // four bytes, one character
        {repeated("\U0001F600", 70), repeated("\U0001F600", 64)},
        {"kurz", "kurz"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(storedTitle(c.text), c.stored) << c.text;
}

// The cut already happens on assignment, before Post: 70 "ü" read back as 64. EFFORTUNIT holds one
// character (its size is 1 in the query case), so "hd" becomes "h".
TEST_P(StringSizeTest, TheFieldHoldsTheCutTextBeforeItIsPosted) {
    TTable table;
    table.DatabaseName("OrvellarDB");
    table.TableName("ORVELLA");
    table.Open();
    table.Edit();
    TField& title = table.FieldByName("TITLE");
    title.AsString(vok::STRING::fromUtf8(repeated("ü", 70)));
    EXPECT_EQ(title.AsUtf8(), repeated("ü", 64));
    TField& unit = table.FieldByName("EFFORTUNIT");
    unit.AsUtf8("hd");
    EXPECT_EQ(unit.AsUtf8(), "h");
    table.Cancel();
}
