/*
 * Tests a TDBNavigator bound to the fixture's data source over the task rows. They check which
 * buttons are enabled in each dataset state, and that clicks move, edit, cancel, insert and post
 * rows. They also check that delete asks first unless ConfirmDelete is off, that hidden buttons do
 * nothing, and that a failed post keeps the edit open. The navigator's own buttonEnabled answer is
 * compared with each QToolButton's isEnabled, so the two must agree.
 */
#include "platform/controls/TDBNavigator.h"

#include <QToolButton>

#include "platform/db/TTable.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

class NavigatorTest : public SqliteDataSet {
protected:
    TDBNavigator nav;
    void SetUp() override {
        SqliteDataSet::SetUp();
        // The base SetUp runs first, so the data source already holds the task query when the
        // navigator is bound to it.
        nav.DataSource(&source);
    }
    // The enabled buttons as a set.
    TButtonSet enabled() const {
        // One bit per button index from 0 to navigateButtonCount - 1, set only for enabled
        // buttons; a closed dataset yields 0.
        TButtonSet s = 0;
        for (int b = 0; b < navigateButtonCount; ++b)
            if (nav.buttonEnabled(static_cast<TNavigateBtn>(b))) s |= buttonBit(static_cast<TNavigateBtn>(b));
        return s;
    }
};

// ORs each button's bit; bits({nbNext, nbLast}) has just those two bits, and a button listed twice
// sets its bit once.
constexpr TButtonSet bits(std::initializer_list<TNavigateBtn> buttons) {
    TButtonSet s = 0;
    for (TNavigateBtn b : buttons) s |= buttonBit(b);
    return s;
}

TEST_F(NavigatorTest, ButtonsFollowTheDatasetsState) {
    struct Case {
        const char* state;
        std::function<void(TQuery&)> reach;
        TButtonSet expected;
    } cases[] = {
        {"closed", [](TQuery&) {}, 0},
        {"first row", [](TQuery& q) { q.Open(); }, bits({nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh})},
        {"middle", [](TQuery& q) { q.Open(), q.Next(); },
         bits({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbRefresh})},
        {"after last", [](TQuery& q) { q.Open(), q.Last(); },
         bits({nbFirst, nbPrior, nbInsert, nbDelete, nbEdit, nbRefresh})},
        {"editing", [](TQuery& q) { q.Open(), q.Next(), q.Edit(); },
         bits({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel})},
        {"read-only", [](TQuery& q) { q.RequestLive(false), q.Open(), q.Next(); },
         bits({nbFirst, nbPrior, nbNext, nbLast, nbRefresh})},
        {"empty", [this](TQuery& q) { exec("delete from task"), q.Open(); }, bits({nbInsert, nbRefresh})},
    };
    // Each case starts from a closed, live query, so the read-only case cannot leak
    // RequestLive(false) into the cases after it.
    for (const Case& c : cases) {
        tasks.Close();
        tasks.RequestLive(true);
        c.reach(tasks);
        EXPECT_EQ(enabled(), c.expected) << c.state;
        // The widgets must show the same state as buttonEnabled, button by button, with the index
        // in the failure message.
        for (int b = 0; b < navigateButtonCount; ++b)
            EXPECT_EQ(nav.button(static_cast<TNavigateBtn>(b))->isEnabled(),
                      bool(c.expected & buttonBit(static_cast<TNavigateBtn>(b))))
                << c.state << " button " << b;
    }
}

// A click on the edit button of an empty or a read-only dataset changes nothing: the button
// is disabled, and only "+" makes a row where there is none.
TEST_F(NavigatorTest, NoEditWhereTheDatasetAllowsNone) {
    TTable readOnlyTasks;
    readOnlyTasks.DatabaseName("OrvellarDB");
    readOnlyTasks.TableName("task");
    readOnlyTasks.ReadOnly(true);
    // The filter id > 3 matches none of the three task rows (ids 1 to 3), so this live query opens
    // empty.
    TQuery emptied;
    emptied.DatabaseName("OrvellarDB");
    emptied.SQL().Add("select * from task where id > 3");
    emptied.RequestLive(true);
    struct Case {
        const char* dataset;
        // A reference to the base type, so both the TTable and the TQuery fit one case list.
        TDataSet& rows;
        TButtonSet expected;
    } cases[] = {
        {"empty", emptied, bits({nbInsert, nbRefresh})},
        {"read-only", readOnlyTasks, bits({nbNext, nbLast, nbRefresh})},
    };
    // Each case gets its own data source. The navigator is bound back to the fixture's source
    // before rowsSource goes out of scope at the end of the iteration.
    for (const Case& c : cases) {
        TDataSource rowsSource;
        rowsSource.DataSet(&c.rows);
        nav.DataSource(&rowsSource);
        c.rows.Open();
        // A real mouse click rather than BtnClick, so it is the disabled button that stops the
        // edit; settle lets queued events run before the checks.
        QTest::mouseClick(nav.button(nbEdit), Qt::LeftButton);
        settle();
        EXPECT_EQ(c.rows.State(), dsBrowse) << c.dataset;
        EXPECT_EQ(enabled(), c.expected) << c.dataset;
        EXPECT_FALSE(nav.button(nbEdit)->isEnabled()) << c.dataset;
        c.rows.Close();
        nav.DataSource(&source);
    }
    // Neither click added a row.
    EXPECT_EQ(stored("select count(*) from task"), "3");
}

TEST_F(NavigatorTest, ButtonsMoveAndEdit) {
    tasks.Open();
    nav.BtnClick(nbLast);
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 3);
    nav.BtnClick(nbPrior);
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 2);
    nav.BtnClick(nbEdit);
    tasks.FieldByName("title").AsUtf8("Rechnung 2");
    // Cancel drops the typed title, and the row shows its stored title again.
    nav.BtnClick(nbCancel);
    EXPECT_EQ(tasks.FieldByName("title").AsUtf8(), "Rechnung");
    nav.BtnClick(nbInsert);
    tasks.FieldByName("id").AsInteger(9);
    tasks.FieldByName("title").AsUtf8("Neu");
    // The inserted row with id 9 reaches the database, read back by SQL.
    nav.BtnClick(nbPost);
    EXPECT_EQ(stored("select title from task where id = 9"), "Neu");
    nav.BtnClick(nbFirst);
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 1);
}

// Two answers are scripted in order: Cancel to the first question, which deletes nothing, then OK,
// which deletes row 1 and leaves the cursor on row 2.
TEST_F(NavigatorTest, DeleteAsksFirst) {
    tasks.Open();
    script.expectMessage("Datensatz löschen?", "Bestätigen", MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL)
        .expectMessage("Datensatz löschen?", "Bestätigen", MB_OKCANCEL | MB_ICONQUESTION, IDOK);
    nav.BtnClick(nbDelete);
    EXPECT_EQ(stored("select count(*) from task"), "3");
    nav.BtnClick(nbDelete);
    EXPECT_EQ(stored("select count(*) from task"), "2");
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 2);
    // With the question off, delete runs at once; no third message is scripted.
    nav.ConfirmDelete = false;
    nav.BtnClick(nbDelete);
    EXPECT_EQ(stored("select count(*) from task"), "1");
}

TEST_F(NavigatorTest, HiddenButtonsDoNothing) {
    nav.VisibleButtons(movementButtons);
    tasks.Open();
    EXPECT_FALSE(nav.button(nbInsert)->isVisibleTo(&nav));
    EXPECT_TRUE(nav.button(nbNext)->isVisibleTo(&nav));
    // A hidden button ignores BtnClick, even for the question, and none is scripted.
    nav.BtnClick(nbDelete);  // no question, nothing deleted
    EXPECT_EQ(stored("select count(*) from task"), "3");
    // On the first row only next and last are enabled; hidden buttons count as disabled.
    EXPECT_EQ(enabled(), bits({nbNext, nbLast}));
}

TEST_F(NavigatorTest, FailedPostIsShownAndTheEditStays) {
    tasks.Open();
    // An empty required title makes the post fail; the error message is scripted, and the dataset
    // stays in dsEdit with cancel still enabled.
    tasks.FieldByName("title").Required(true);
    nav.BtnClick(nbEdit);
    tasks.FieldByName("title").AsUtf8("");
    script.expectMessage("Field 'title' must have a value", "", MB_OK | MB_ICONERROR);
    nav.BtnClick(nbPost);
    EXPECT_EQ(tasks.State(), dsEdit);
    EXPECT_TRUE(nav.buttonEnabled(nbCancel));
}

}  // namespace
