// Dataset states, events and moving, on both backends, over the project table.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DbTestEnvironment.h"
#include "shownRecords.h"
#include "platform/db/DataSetWalk.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"

// Seeds three projects, ids 1 to 3, and binds a TTable to them ordered by ProjectNameIdx, with
// each event hooked to record its own name in events.
class DataSetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Without a server the base has already skipped the test, and the inserts below must not
        // run.
        if (IsSkipped()) return;
        exec("insert into project (id, name) values (1, 'Alpha')");
        exec("insert into project (id, name) values (2, 'Beta')");
        exec("insert into project (id, name) values (3, 'Gamma')");
        table.DatabaseName("OrvellarDB");
        table.TableName("project.db");
        table.IndexName("ProjectNameIdx");
        // Both fields are Required so that Post checks them; the DisplayLabel "Name" is what the
        // required-field message quotes.
        table.AddField("ID", ftInteger).Required(true);
        TField& name = table.AddField("NAME", ftString, 64);
        name.Required(true);
        name.DisplayLabel("Name");
        hook("BeforeInsert", table.BeforeInsert);
        hook("AfterInsert", table.AfterInsert);
        hook("BeforeEdit", table.BeforeEdit);
        hook("AfterEdit", table.AfterEdit);
        hook("BeforePost", table.BeforePost);
        hook("AfterPost", table.AfterPost);
        hook("AfterCancel", table.AfterCancel);
        hook("BeforeDelete", table.BeforeDelete);
        hook("AfterDelete", table.AfterDelete);
        hook("AfterOpen", table.AfterOpen);
        hook("AfterScroll", table.AfterScroll);
    }

    void hook(std::string name, TDataSetNotifyEvent& event) {
        // The name is captured by copy, since the parameter is gone once hook returns; assigning
        // replaces any handler the event had.
        event = [this, name](TDataSet&) { events.push_back(name); };
    }

    // The events since the last call.
    std::vector<std::string> take() { return std::exchange(events, {}); }

    // Reads through a separate query in id order, so it shows what the database holds rather than
    // what the table has buffered.
    std::string names() {
        std::string out;
        auto q = query({"select name from project order by id"});
        for (q->Open(); !q->Eof(); q->Next()) out += q->Fields(0).AsUtf8() + ";";
        return out;
    }

    // The buffered names in order, the current one marked with '*'.
    std::string shown() {
        std::string out;
        TField& name = table.FieldByName("NAME");
        // TextAt reads buffered record i without moving the cursor; the record at BufferIndex gets
        // the '*'.
        for (int i = 0; i < table.BufferCount(); ++i) out += name.TextAt(i) + (i == table.BufferIndex() ? "*;" : ";");
        return out;
    }

    TTable table;
    std::vector<std::string> events;
};
ORV_BOTH_BACKENDS(DataSetTest);

using Events = std::vector<std::string>;

TEST_P(DataSetTest, EventOrderOfEachOperation) {
    table.Open();
    // Opening a table that has rows fires AfterScroll after AfterOpen; an empty one fires
    // AfterOpen only.
    EXPECT_EQ(take(), (Events{"AfterOpen", "AfterScroll"}));
    struct Step {
        const char* what;
        std::function<void()> run;
        Events expected;
        TDataSetState state;
    } steps[] = {
        {"insert", [&] { table.Insert(); }, {"BeforeInsert", "AfterInsert", "AfterScroll"}, dsInsert},
        {"post insert",
         [&] {
             // Field names are given in lower case here and still found.
             table.FieldByName("id").AsInteger(4);
             table.FieldByName("name").AsUtf8("Delta");
             table.Post();
         },
         {"BeforePost", "AfterPost"},
         dsBrowse},
        {"edit", [&] { table.Edit(); }, {"BeforeEdit", "AfterEdit"}, dsEdit},
        {"cancel", [&] { table.Cancel(); }, {"AfterCancel"}, dsBrowse},
        {"next", [&] { table.Next(); }, {"AfterScroll"}, dsBrowse},
        {"delete", [&] { table.Delete(); }, {"BeforeDelete", "AfterDelete", "AfterScroll"}, dsBrowse},
        {"append", [&] { table.Append(); }, {"BeforeInsert", "AfterInsert", "AfterScroll"}, dsInsert},
        {"cancel insert", [&] { table.Cancel(); }, {"AfterCancel"}, dsBrowse},
    };
    // Each step is checked against the events fired since the previous step and the state it
    // leaves behind.
    for (auto& step : steps) {
        step.run();
        EXPECT_EQ(take(), step.expected) << step.what;
        EXPECT_EQ(table.State(), step.state) << step.what;
    }
    // Delta went in before Alpha, where the cursor stood; "next" then moved to Alpha, which was deleted.
    EXPECT_EQ(names(), "Beta;Gamma;Delta;");
}

TEST_P(DataSetTest, PostWritesInsertsAndEditsAndCancelDropsThem) {
    table.Open();
    table.Insert();
    table.FieldByName("ID").AsInteger(9);
    table.FieldByName("NAME").AsUtf8("Omega");
    table.Post();
    EXPECT_EQ(table.FieldByName("NAME").AsUtf8(), "Omega");
    // Found only because loCaseInsensitive is given; the stored name is "Beta".
    ASSERT_TRUE(table.Locate("NAME", {"beta"}, loCaseInsensitive));
    table.Edit();
    table.FieldByName("NAME").AsUtf8("Beta 2");
    table.Post();
    table.Edit();
    table.FieldByName("NAME").AsUtf8("never");
    // Cancel restores the last posted value, "Beta 2", not the original "Beta".
    table.Cancel();
    EXPECT_EQ(table.FieldByName("NAME").AsUtf8(), "Beta 2");
    EXPECT_EQ(names(), "Alpha;Beta 2;Gamma;Omega;");
}

TEST_P(DataSetTest, TheNameIndexOrdersWithoutRegardToCase) {
    exec("insert into project (id, name) values (4, 'beta-Test')");
    exec("insert into project (id, name) values (5, 'aardvark')");
    exec("insert into project (id, name) values (6, 'Zulu')");
    table.Open();
    std::string order;
    for (; !table.Eof(); table.Next()) order += table.FieldByName("NAME").AsUtf8() + ";";
    // Upper- and lower-case names interleave: "aardvark" before "Alpha", "Beta" before
    // "beta-Test".
    EXPECT_EQ(order, "aardvark;Alpha;Beta;beta-Test;Gamma;Zulu;");
}

TEST_P(DataSetTest, WrittenRowsAreNotReadTwice) {
    for (int id = 10; id < 60; ++id)
        exec(("insert into project (id, name) values (" + std::to_string(id) + ", 'P" + std::to_string(id) + "')")
                 .c_str());
    table.Open();  // the cursor has read only the first row
    table.Edit();
    table.FieldByName("NAME").AsUtf8("Zz moved behind the rest");
    table.Post();
    table.Insert();
    table.FieldByName("ID").AsInteger(99);
    table.FieldByName("NAME").AsUtf8("Zz new");
    table.Post();
    // 3 seeded rows plus 50 inserted (ids 10 to 59) plus the posted one make 54; the edited row
    // now sorts last by name and must be counted once, not again when the cursor reads on to it.
    EXPECT_EQ(shownRecords(table), 54);
}

TEST_P(DataSetTest, BeforePostAbortLeavesTheStateAndWritesNothing) {
    table.Open();
    // Abort throws EAbort out of Post; the handler is cleared again below so the same Post can
    // succeed.
    table.BeforePost = [](TDataSet&) { Abort(); };
    table.Insert();
    table.FieldByName("ID").AsInteger(5);
    table.FieldByName("NAME").AsUtf8("Epsilon");
    EXPECT_THROW(table.Post(), EAbort);
    // After the abort the record is still being inserted and keeps its values, and nothing reached
    // the database.
    EXPECT_EQ(table.State(), dsInsert);
    EXPECT_EQ(table.FieldByName("NAME").AsUtf8(), "Epsilon");
    EXPECT_EQ(names(), "Alpha;Beta;Gamma;");
    table.BeforePost = nullptr;
    table.Post();
    EXPECT_EQ(names(), "Alpha;Beta;Gamma;Epsilon;");
}

TEST_P(DataSetTest, BeforeDeleteExceptionKeepsTheRow) {
    table.Open();
    // An exception from BeforeDelete comes out of Delete and leaves the table browsing all three
    // rows.
    table.BeforeDelete = [](TDataSet&) { throw Exception("Permission Denied"); };
    EXPECT_THROW(table.Delete(), Exception);
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(shownRecords(table), 3);
    EXPECT_EQ(names(), "Alpha;Beta;Gamma;");
}

TEST_P(DataSetTest, RequiredFieldsAreCheckedAtPost) {
    table.Open();
    table.Insert();
    table.FieldByName("ID").AsInteger(6);
    try {
        table.Post();
        FAIL() << "posted without a name";
    } catch (const EDatabaseError& e) {
        // The message quotes the DisplayLabel "Name", not the field name NAME.
        EXPECT_STREQ(e.what(), "Field 'Name' must have a value");
    }
    EXPECT_EQ(table.State(), dsInsert);
    table.FieldByName("NAME").AsUtf8("");
    EXPECT_THROW(table.Post(), EDatabaseError);  // empty text counts as no value
}

TEST_P(DataSetTest, FailedPostKeepsTheEditForCorrection) {
    table.Open();
    table.Insert();
    table.FieldByName("ID").AsInteger(7);
    // "ALPHA" clashes with "Alpha" in the unique name index, so Post fails and the insert stays
    // open for a corrected name.
    table.FieldByName("NAME").AsUtf8("ALPHA");  // the name index ignores case
    EXPECT_THROW(table.Post(), EDatabaseError);
    EXPECT_EQ(table.State(), dsInsert);
    table.FieldByName("NAME").AsUtf8("Alpha 2");
    table.Post();
    EXPECT_EQ(shownRecords(table), 4);
}

TEST_P(DataSetTest, MovingAwayPostsAPendingEdit) {
    table.Open();
    table.Edit();
    table.FieldByName("NAME").AsUtf8("Aleph");
    // Moving away posts the changed record first, so the database already holds "Aleph".
    table.Next();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(names(), "Aleph;Beta;Gamma;");
    table.Edit();  // unchanged: moving drops it
    take();
    table.Prior();
    // An edit with no change is cancelled by the move: AfterCancel, then AfterScroll.
    EXPECT_EQ(take(), (Events{"AfterCancel", "AfterScroll"}));
}

TEST_P(DataSetTest, ValuesNeedEditOrInsertState) {
    table.Open();
    // Setting a value while browsing throws; a ReadOnly field throws even in edit state.
    EXPECT_THROW(table.FieldByName("NAME").AsUtf8("x"), EDatabaseError);
    table.FieldByName("ID").ReadOnly(true);
    table.Edit();
    EXPECT_THROW(table.FieldByName("ID").AsInteger(3), EDatabaseError);
}

TEST_P(DataSetTest, MovingAndLocate) {
    table.Open();
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.FieldByName("name").AsUtf8(), "Alpha");  // ordered by the name index
    table.Next();
    const int beta = table.FieldByName("ID").AsInteger();
    table.Last();
    // After Last, Eof is already true; a further Next stays on Gamma.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName("name").AsUtf8(), "Gamma");
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName("name").AsUtf8(), "Gamma");
    ASSERT_TRUE(table.Locate("ID", {beta}));
    EXPECT_EQ(table.FieldByName("name").AsUtf8(), "Beta");
    table.Prior();
    table.Prior();
    // Two Prior calls from Beta reach Alpha, and the second sets Bof.
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.FieldByName("name").AsUtf8(), "Alpha");

    struct Case {
        const char* fields;
        std::vector<FieldValue> values;
        TLocateOptions options;
        const char* found;  // nullptr: not found, the cursor stays
    } cases[] = {
        {"ID", {3}, 0, "Gamma"},
        {"name", {"beta"}, 0, nullptr},
        {"name", {"beta"}, loCaseInsensitive, "Beta"},
        {"NAME", {"Ga"}, loPartialKey, "Gamma"},
        {"id;name", {2, "Beta"}, 0, "Beta"},
        {"id;name", {2, "Alpha"}, 0, nullptr},
    };
    for (const auto& c : cases) {
        table.First();
        bool found = table.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.found != nullptr) << c.fields;
        EXPECT_EQ(table.FieldByName("name").AsUtf8(), c.found ? c.found : "Alpha") << c.fields;
    }
    EXPECT_EQ(table.Lookup("ID", {2}, "NAME"), FieldValue("Beta"));
    // A key that matches no row gives a null value.
    EXPECT_TRUE(table.Lookup("ID", {99}, "NAME").isNull());
}

// What a grid reads: every record by its place, the one being edited or inserted included.
TEST_P(DataSetTest, BufferedRecordsIncludeTheEditAndTheInsertAtTheirPlace) {
    TField& name = table.FieldByName("NAME");
    // Before Open nothing is buffered and BufferIndex is -1.
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(table.BufferIndex(), -1);
    table.Open();
    // FetchAll buffers every row, so all three are shown.
    table.FetchAll();
    EXPECT_EQ(shown(), "Alpha*;Beta;Gamma;");
    table.Next();
    table.Edit();
    name.AsUtf8("Bet");
    EXPECT_EQ(shown(), "Alpha;Bet*;Gamma;");
    table.Cancel();
    table.Insert();
    // Insert puts an empty record before the current one: Alpha stays at 0, the new record is at
    // 1, Beta moves to 2.
    EXPECT_EQ(shown(), "Alpha;*;Beta;Gamma;");
    EXPECT_TRUE(table.FieldByName("ID").ValueAt(1).isNull());
    EXPECT_EQ(table.FieldByName("ID").ValueAt(2), FieldValue(2));
    // A place past the buffered records reads as null rather than throwing.
    EXPECT_TRUE(name.ValueAt(9).isNull());

    // Leaving an unchanged insert drops it: the row chosen is still the one reached.
    take();
    // With the insert dropped, Gamma moves from place 3 to 2 and is still the one reached.
    table.GotoBufferIndex(3);
    EXPECT_EQ(take(), (Events{"AfterCancel", "AfterScroll"}));
    EXPECT_EQ(shown(), "Alpha;Beta;Gamma*;");
    // A changed one is posted first and stays where it was shown.
    table.Insert();
    table.FieldByName("ID").AsInteger(4);
    name.AsUtf8("Delta");
    // Moving posts the changed insert, which keeps place 2 in the buffer although the database
    // lists it by id after Gamma.
    table.GotoBufferIndex(0);
    EXPECT_EQ(shown(), "Alpha*;Beta;Delta;Gamma;");
    EXPECT_EQ(names(), "Alpha;Beta;Gamma;Delta;");
    // Four records take places 0 to 3, so 4 throws and the cursor stays at 0.
    EXPECT_THROW(table.GotoBufferIndex(4), EDatabaseError);
    EXPECT_EQ(table.BufferIndex(), 0);
}

TEST_P(DataSetTest, RecordsTheProgramWroteItselfGoIntoTheBufferWithoutAStatement) {
    TField& name = table.FieldByName("NAME");
    table.Open();
    table.FetchAll();
    table.Last();
    take();
    // UpdateBuffer and InsertBuffer are checked to run no statement: the count must not change.
    const auto statements = db_->StatementCount();
    EXPECT_TRUE(table.UpdateBuffer("ID", FieldValue(2), {{"NAME", FieldValue(std::string("Beta 2"))}}));
    // false when no buffered record has that key; nothing is added.
    EXPECT_FALSE(table.UpdateBuffer("ID", FieldValue(9), {{"NAME", FieldValue(std::string("Iota"))}}));
    EXPECT_EQ(shown(), "Alpha;Beta 2;Gamma*;") << "the record changes in place; the cursor stays";
    table.InsertBuffer({{"ID", FieldValue(4)}, {"NAME", FieldValue(std::string("Delta"))}});
    EXPECT_EQ(shown(), "Delta*;Alpha;Beta 2;Gamma;") << "a new record comes first and is the current one";
    EXPECT_EQ(take(), (Events{"AfterScroll"}));
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(db_->StatementCount(), statements);
    // A pending edit is posted before the new record goes in.
    table.Last();
    table.Edit();
    name.AsUtf8("Gamma 2");
    // The pending edit is posted first, then a record holding only ID 5 goes in at the top.
    table.InsertBuffer({{"ID", FieldValue(5)}});
    EXPECT_EQ(shown(), "*;Delta;Alpha;Beta 2;Gamma 2;");
    EXPECT_EQ(names(), "Alpha;Beta;Gamma 2;") << "only the edit was written";
}

TEST_P(DataSetTest, AWalkIsQuietAndEndsWithOneMove) {
    table.Open();
    int changes = 0, scrolls = 0;
    struct Counter : TDataLink {
        int &changes, &scrolls;
        Counter(int& c, int& s) : changes(c), scrolls(s) {}
        // Counts scroll events apart from every other event.
        void dataEvent(TDataEvent e) override { (e == deDataSetScroll ? scrolls : changes) += 1; }
        void dataSourceGone() override {}
    } counter(changes, scrolls);
    TDataSource source(table);
    source.addLink(counter);
    take();
    std::string seen;
    walkRecords(table, [&] { seen += table.FieldByName("NAME").AsUtf8() + ";"; });
    EXPECT_EQ(seen, "Alpha;Beta;Gamma;");
    // The walk fires no events while it moves; only one AfterScroll at its end, and links get a
    // single change and no scroll.
    EXPECT_EQ(take(), (Events{"AfterScroll"}));  // once, on the record the walk ended on
    EXPECT_EQ(table.FieldByName("NAME").AsUtf8(), "Gamma");
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(changes, 1);

    // A walk that fails gives the handlers back and tells them nothing.
    EXPECT_THROW(walkRecords(table, [&] { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(take(), Events{});
    EXPECT_FALSE(table.ControlsDisabled());
    table.First();
    EXPECT_EQ(take(), (Events{"AfterScroll"}));
}

TEST_P(DataSetTest, ARowChangedByAnotherUserIsNotReportedAsWritten) {
    table.Open();
    // The row is deleted behind the table's back, so the table's buffered copy no longer exists in
    // the database.
    exec("delete from project where id = 1");
    table.Edit();
    table.FieldByName("NAME").AsUtf8("Alpha 2");
    // Post finds no row to change and throws instead of reporting it written.
    EXPECT_THROW(table.Post(), EDatabaseError);
    table.Cancel();
    try {
        table.Delete();
        FAIL() << "deleted a row that is gone";
    } catch (const EDatabaseError& e) {
        // Delete fails the same way, with exactly this message text.
        EXPECT_STREQ(e.what(), "Der Datensatz wurde von einem anderen Benutzer geändert.");
    }
}

TEST_P(DataSetTest, ReadOnlyTableAndEmptyTable) {
    table.ReadOnly(true);
    table.Open();
    EXPECT_FALSE(table.CanModify());
    EXPECT_THROW(table.Edit(), EDatabaseError);
    EXPECT_THROW(table.Insert(), EDatabaseError);
    // A ReadOnly table refuses Edit and Insert, yet EmptyTable still removes every row.
    table.EmptyTable();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(names(), "");
}

TEST_P(DataSetTest, OpenWithoutRowsFiresNoScroll) {
    exec("delete from project");
    table.Open();
    // Without rows Open fires no AfterScroll, and Eof and Bof are both true.
    EXPECT_EQ(take(), (Events{"AfterOpen"}));
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Eof() && table.Bof());
    table.Edit();  // editing an empty table inserts
    EXPECT_EQ(table.State(), dsInsert);
}

namespace {
struct CountingLink : TDataLink {
    std::vector<TDataEvent> seen;
    // Records every event in the order it arrives.
    void dataEvent(TDataEvent event) override { seen.push_back(event); }
    void dataSourceGone() override {}
};
}  // namespace

TEST_P(DataSetTest, DisabledControlsHearNothingUntilEnabled) {
    TDataSource source(table);
    CountingLink link;
    source.addLink(link);
    table.Open();
    link.seen.clear();
    // Events raised while controls are disabled reach no link.
    table.DisableControls();
    table.Next();
    table.Edit();
    table.FieldByName("NAME").AsUtf8("B");
    table.Post();
    EXPECT_TRUE(link.seen.empty());
    table.EnableControls();
    // EnableControls sends a single deDataSetChange for everything that happened meanwhile.
    EXPECT_EQ(link.seen, std::vector<TDataEvent>{deDataSetChange});
    // The link is declared after the source and so is destroyed before it; removing it first
    // leaves the source holding no link to a destroyed object.
    source.removeLink(link);
}

TEST_P(DataSetTest, DatabaseOpensForTheFirstDatasetAndClosesItsDatasets) {
    db_->Close();
    EXPECT_FALSE(db_->Connected());
    // Opening a dataset connects a database that was closed.
    table.Open();
    EXPECT_TRUE(db_->Connected());
    db_->Close();
    // Closing the database closes its open datasets.
    EXPECT_FALSE(table.Active());
}

TEST_P(DataSetTest, KeyGivenByTheDatabaseIsReadBack) {
    TTable orvella;
    orvella.DatabaseName("OrvellarDB");
    orvella.TableName("ORVELLA");
    // Row 10 exists, so the key the database gives the appended row is 11.
    exec("insert into orvella (id, userid, startdate, enddate, title) values (10, 1, '2024-01-01', '2024-01-01', 'a')");
    orvella.Open();
    orvella.Append();
    orvella.FieldByName("USERID").AsInteger(1);
    orvella.FieldByName("STARTDATE").AsTimestamp({2024, 5, 1, 8, 0, 0, 0});
    orvella.FieldByName("ENDDATE").AsTimestamp({2024, 5, 1, 9, 0, 0, 0});
    orvella.FieldByName("TITLE").AsUtf8("b");
    // No ID is set; Post reads back the key the database gave, so the following Edit finds the row
    // by it.
    orvella.Post();
    EXPECT_EQ(orvella.FieldByName("ID").AsInteger(), 11);
    orvella.Edit();  // found again by the key it got
    orvella.FieldByName("TITLE").AsUtf8("c");
    orvella.Post();
    EXPECT_EQ(scalar("select title from orvella where id = 11"), "c");
}

// Enough records that the buffer spans many blocks: edits that make a record longer, deletes,
// inserts, bookmarks and a refresh keep every record as the database has it.
TEST_P(DataSetTest, ManyRecordsStayRightThroughEditsDeletesAndInserts) {
    // The recursive query inserts ids 10 to 6009, 6000 rows, so with the seeded three the table
    // has 6003.
    exec(
        "insert into project (id, name) with recursive s(i) as (select 10 union all select i + 1 from s where i < "
        "6009) select i, 'P ' || i || ' mit einem Namen, der Platz im Puffer braucht' from s");
    table.Open();
    ASSERT_EQ(shownRecords(table), 6003);
    TField& id = table.FieldByName("ID");
    TField& name = table.FieldByName("NAME");
    // the records, id and name, of the database and of the buffer
    auto stored = [&] {
        std::set<std::string> out;
        auto q = query({"select id, name from project"});
        for (q->Open(); !q->Eof(); q->Next()) out.insert(q->Fields(0).AsUtf8() + "=" + q->Fields(1).AsUtf8());
        return out;
    };
    auto buffered = [&] {
        std::set<std::string> out;
        for (int i = 0; i < table.BufferCount(); ++i) out.insert(id.TextAt(i) + "=" + name.TextAt(i));
        return out;
    };
    // records made as long as the column allows, one in the middle, the first and the last
    const std::string longName(60, 'x');
    for (int key : {3000, 2, 6009}) {
        ASSERT_TRUE(table.Locate("ID", {key}));
        table.Edit();
        // 60 'x' plus up to four digits fill the 64-character column.
        name.AsUtf8(longName + std::to_string(key));
        table.Post();
    }
    for (int key : {1, 4500, 6008}) {
        ASSERT_TRUE(table.Locate("ID", {key}));
        table.Delete();
    }
    table.Insert();
    id.AsInteger(7000);
    name.AsUtf8("Neu");
    table.Post();
    // 6003 rows, 3 deleted, 1 inserted: 6001.
    EXPECT_EQ(table.BufferCount(), 6001);
    EXPECT_EQ(buffered(), stored());
    ASSERT_TRUE(table.Locate("ID", {3000}));
    EXPECT_EQ(name.AsUtf8(), longName + "3000");
    const int place = table.BufferIndex();
    table.Refresh();
    // Refresh keeps the cursor at the same buffered place.
    EXPECT_EQ(table.BufferIndex(), place);
    table.FetchAll();  // a server's rows come as they are asked for
    EXPECT_EQ(buffered(), stored());
}

// A list longer than one huge page of its row index: walked to its end and back to its first
// row, every row comes in turn; a row deleted far down and one put on top move the rows after
// them across the whole list.
TEST_P(DataSetTest, WalkingBackAfterALongWalkMeetsEveryRowInTurn) {
    // Ids 4 to 150000 plus the seeded 1 to 3 make 150000 rows.
    constexpr long long kRows = 150000, kDeleted = 140000;
    exec(
        "insert into project (id, name) with recursive s(i) as (select 4 union all select i + 1 from s where i < "
        "150000) select i, 'P ' || i from s");
    auto list = query({"select id, name from project order by id"});
    list->RequestLive(true);
    list->Open();
    TField& id = list->FieldByName("ID");
    long long expected = 1, mismatches = 0;
    // Forward, each row's id must equal its 1-based place; expected ends one past the last id.
    for (; !list->Eof(); list->Next()) mismatches += id.AsInteger() != expected++;
    EXPECT_EQ(expected, kRows + 1);
    // Backward from Last, the same ids in reverse down to 1.
    for (list->Last(); !list->Bof(); list->Prior()) mismatches += id.AsInteger() != --expected;
    EXPECT_EQ(expected, 1);
    EXPECT_EQ(mismatches, 0);

    ASSERT_TRUE(list->Locate("ID", {kDeleted}));
    list->Delete();
    // The new record goes in first, so the count stays 150000 after the delete.
    list->InsertBuffer({{"ID", 0}, {"NAME", "Neu"}});
    ASSERT_EQ(list->BufferCount(), kRows);
    for (long long i = 0; i < kRows; ++i)
        mismatches += !(list->BufferValue(static_cast<int>(i), 0) == FieldValue(i < kDeleted ? i : i + 1));
    EXPECT_EQ(mismatches, 0);
    // The inserted record is the current one.
    EXPECT_EQ(id.AsInteger(), 0);
}
