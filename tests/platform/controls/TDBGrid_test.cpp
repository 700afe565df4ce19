/*
 * Tests of the data-aware grid. Its model shows the dataset's rows and columns, its current row
 * and the dataset's record follow each other, edits made through the model go into the record and
 * post when the row changes, and a drawing callback can colour cells. GridTest puts three columns
 * over the three stored tasks. LongGridTest fills the table to 200 rows and drives the grid by
 * keys and clicks, and expectShownAsStored compares every visible row with a fresh run of the same
 * statement. VeryLongGridTest fills it to 20000 rows.
 */
#include "platform/controls/TDBGrid.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "tests/platform/UserInput.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

class GridTest : public SqliteDataSet {
protected:
    TDBGrid grid;
    void SetUp() override {
        SqliteDataSet::SetUp();
        grid.DataSource(&source);
        // The effort column has no title and width 0, so its header falls back to the field's
        // label and it still gets a positive width. The id column is read-only.
        grid.Columns({{"title", "Aufgabe", 150, false}, {"effort", "", 0, false}, {"id", "ID", 40, true}});
        grid.resize(400, 200);
        tasks.Open();
    }
    // The row the view shows as current.
    int viewRow() const { return grid.currentIndex().row(); }
    // Selects column 0 of a row, which moves the dataset to that record.
    void choose(int row) { grid.setCurrentIndex(grid.model()->index(row, 0)); }
};

// A list long enough to scroll, driven by keys and clicks as a user drives it.
class LongGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // The query is closed while ids 4 to 200 are inserted, then opened again to read all 200
        // rows.
        tasks.Close();
        exec(
            "with recursive n(i) as (select 4 union all select i + 1 from n where i < 200) "
            "insert into task select i, 'Aufgabe ' || i, 1 + i % 2, NULL, i % 10 from n");
        tasks.Open();
        grid.show();
        grid.setFocus();
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&grid, static_cast<Qt::Key>(k), modifiers);
    }
    void click(int row) {
        // Clicks the centre of the row's first cell, as a user would.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, 0)).center());
    }
    int currentId() { return tasks.FieldByName("id").AsInteger(); }
    // Every row in the view's window shows the stored values of the dataset's statement, and
    // the view's current row is the dataset's record.
    void expectShownAsStored() {
        TQuery q;
        q.DatabaseName("OrvellarDB");
        // The same statement runs on a query of its own, so the check does not move tasks.
        q.SQL().Text(tasks.SQL().Text());
        q.Open();
        std::vector<std::vector<std::string>> rows;
        for (; !q.Eof(); q.Next())
            rows.push_back(
                {q.FieldByName("title").AsUtf8(), q.FieldByName("effort").AsUtf8(), q.FieldByName("id").AsUtf8()});
        ASSERT_EQ(grid.model()->rowCount(), static_cast<int>(rows.size()));
        // These are the first and last rows the viewport shows. rowAt gives -1 when the list ends
        // above the bottom edge, and then the last row of the model is used.
        int first = grid.rowAt(0), last = grid.rowAt(grid.viewport()->height() - 1);
        if (last < 0) last = grid.model()->rowCount() - 1;
        ASSERT_GE(first, 0);
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(shownText(grid, r, c).toStdString(),
                          rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])
                    << "row " << r << " column " << c;
        // The record's position in the dataset's buffer must be the view's current row, and that
        // row must be visible.
        EXPECT_EQ(viewRow(), tasks.BufferIndex());
        EXPECT_GE(viewRow(), first);
        EXPECT_LE(viewRow(), last);
    }
};

TEST_F(GridTest, ShowsTheColumnsWithTitlesWidthsAndRows) {
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Aufgabe");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "effort");  // the field's label
    EXPECT_EQ(grid.columnWidth(0), 150);
    EXPECT_GT(grid.columnWidth(1), 0);
    EXPECT_EQ(shownText(grid, 1, 0), "Rechnung");
    EXPECT_EQ(shownText(grid, 2, 1), "8");
    Qt::ItemFlags title = grid.model()->flags(grid.model()->index(0, 0));
    Qt::ItemFlags id = grid.model()->flags(grid.model()->index(0, 2));
    EXPECT_TRUE(title & Qt::ItemIsEditable);
    EXPECT_FALSE(id & Qt::ItemIsEditable);  // a read-only column
    grid.ReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, CurrentRowFollowsTheDatasetAndTheDatasetFollowsTheGrid) {
    EXPECT_EQ(viewRow(), 0);
    tasks.Next();
    EXPECT_EQ(viewRow(), 1);
    tasks.Last();
    EXPECT_EQ(viewRow(), 2);
    choose(0);
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 1);
    choose(1);
    EXPECT_EQ(tasks.FieldByName("title").AsUtf8(), "Rechnung");
}

TEST_F(GridTest, ReadingTheRowsLeavesTheDatasetAsItWas) {
    int scrolls = 0;
    tasks.AfterScroll = [&](TDataSet&) { ++scrolls; };
    auto reread = [&] {  // the grid reads every row again on a change of the whole dataset
        tasks.DisableControls();
        tasks.EnableControls();
    };
    reread();
    // Reading the rows again must fire no AfterScroll and must leave Bof, Eof and the current
    // record as they were.
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(tasks.Bof());
    tasks.Last();
    scrolls = 0;
    reread();
    EXPECT_EQ(scrolls, 0);
    EXPECT_TRUE(tasks.Eof());
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 3);
    EXPECT_TRUE(static_cast<bool>(tasks.AfterScroll));  // the handler is back
}

TEST_F(GridTest, EditInPlacePostsWhenTheRowChanges) {
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(0, 0), "Angebot neu", Qt::EditRole));
    EXPECT_EQ(tasks.State(), dsEdit);
    EXPECT_EQ(shownText(grid, 0, 0), "Angebot neu");
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot");
    // Moving to row 2 posts the edit made in row 0 first.
    choose(2);
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot neu");
    EXPECT_EQ(shownText(grid, 0, 0), "Angebot neu");
    EXPECT_EQ(viewRow(), 2);
}

TEST_F(GridTest, EditOfAnotherRowMovesThereFirst) {
    // Record 1 is current, yet the edit of row 2 moves the dataset to id 3 before writing.
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 1), "13", Qt::EditRole));
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 3);
    tasks.Post();
    EXPECT_EQ(stored("select effort from task where id = 3"), "13");
}

TEST_F(GridTest, BadValueIsShownAndTheRowStays) {
    script.expectMessage("'zwölf' is not a valid integer value", "", MB_OK | MB_ICONERROR);
    // setData returns false, the box reports the text, and the stored 3 remains.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "zwölf", Qt::EditRole));
    EXPECT_EQ(stored("select effort from task where id = 1"), "3");
}

TEST_F(GridTest, InsertRowAppearsAtTheCursorAndGoesOnCancel) {
    tasks.Next();
    tasks.Insert();
    // After Next, the cursor is on row 1. The new row takes that place and Rechnung moves down to
    // row 2 until Cancel takes the new row away.
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(viewRow(), 1);
    EXPECT_EQ(shownText(grid, 1, 0), "");
    tasks.FieldByName("title").AsUtf8("Neu");
    EXPECT_EQ(shownText(grid, 1, 0), "Neu");
    tasks.Cancel();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(shownText(grid, 1, 0), "Rechnung");
}

TEST_F(GridTest, DisabledControlsHearNothingUntilEnabled) {
    tasks.DisableControls();
    tasks.Next();
    tasks.Next();
    EXPECT_EQ(viewRow(), 0);
    tasks.EnableControls();
    EXPECT_EQ(viewRow(), 2);
}

TEST_F(GridTest, DrawingCallbackColoursCellsAndFallsBackToTheDefault) {
    // Rows already transferred are red unless they are the current row.
    grid.OnDrawColumnCell = [](TDrawCellInfo& cell) {
        if (!cell.selected && !cell.Value("transfered").isNull()) cell.Background = QColor(255, 0, 0);
        cell.DefaultDrawColumnCell();
    };
    grid.show();
    QImage image = grid.grab().toImage();
    auto pixelOf = [&](int row, int column) {
        QRect r = grid.visualRect(grid.model()->index(row, column));
        // Samples a pixel near the top right of the cell, inside its background and away from its
        // left edge.
        QPoint p = grid.viewport()->mapTo(&grid, r.topLeft() + QPoint(r.width() - 3, 2));
        return image.pixelColor(p);
    };
    EXPECT_EQ(pixelOf(1, 0), QColor(255, 0, 0));
    // Column 2 of row 1 is red too, so the callback paints every cell of the row.
    EXPECT_EQ(pixelOf(1, 2), QColor(255, 0, 0));
    EXPECT_NE(pixelOf(2, 0), QColor(255, 0, 0));
    // Once current, the same row is drawn the grid's own way.
    tasks.Next();
    image = grid.grab().toImage();
    // Row 1 is now current, so the callback leaves it to the default drawing.
    EXPECT_NE(pixelOf(1, 0), QColor(255, 0, 0));
}

TEST_F(GridTest, WithoutColumnsEveryVisibleFieldShows) {
    tasks.Close();
    // Persistent fields replace the query's own. id is hidden, so with no columns given only title
    // shows, under its display label.
    tasks.AddField("id", ftInteger).Visible(false);
    tasks.AddField("title", ftString, 60).DisplayLabel("Titel");
    grid.Columns({});
    tasks.Open();
    ASSERT_EQ(grid.model()->columnCount(), 1);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Titel");
}

TEST_F(GridTest, ClosingTheDatasetEmptiesTheGrid) {
    tasks.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // With the dataset closed, the view has no current index, so its row is -1.
    EXPECT_EQ(viewRow(), -1);
}

}  // namespace

namespace {

TEST_F(LongGridTest, KeysAndClicksMoveTheDatasetAndTheViewShowsItsRows) {
    expectShownAsStored();
    key(Qt::Key_Down);
    // Rows are ordered by id from 1, so one row down is id 2.
    EXPECT_EQ(currentId(), 2);
    key(Qt::Key_PageDown);
    EXPECT_GT(currentId(), 3);
    expectShownAsStored();
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentId(), 200);
    expectShownAsStored();
    int row = grid.rowAt(grid.viewport()->height() / 2);
    click(row);
    // The ids run from 1 to 200 with no gaps, so row r holds id r + 1.
    EXPECT_EQ(currentId(), row + 1);
    expectShownAsStored();
    // The dataset moved by the program takes the view with it.
    tasks.First();
    EXPECT_EQ(grid.rowAt(0), 0);
    expectShownAsStored();
    tasks.Locate("id", {150});
    expectShownAsStored();
}

TEST_F(LongGridTest, TheViewFollowsDeleteInsertPostAndAnotherStatement) {
    click(10);
    ASSERT_EQ(currentId(), 11);
    tasks.Delete();
    // Deleting id 11 makes the record after it, id 12, current.
    EXPECT_EQ(currentId(), 12);
    expectShownAsStored();

    key(Qt::Key_PageDown);
    const int before = currentId();
    tasks.Insert();
    const int at = tasks.BufferIndex();
    EXPECT_EQ(viewRow(), at);
    // The count is 200: 199 rows after the delete plus the inserted one.
    EXPECT_EQ(grid.model()->rowCount(), 200);
    EXPECT_EQ(shownText(grid, at, 0), "");
    tasks.FieldByName("title").AsUtf8("Neu");
    tasks.FieldByName("effort").AsInteger(4);
    EXPECT_EQ(shownText(grid, at, 0), "Neu");
    // The row below the new one holds the record that was current before Insert.
    EXPECT_EQ(shownText(grid, at + 1, 2).toInt(), before);
    key(Qt::Key_Down);  // posts, and the new row stays where it was shown until the list is read again
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select count(*) from task where title = 'Neu'"), "1");
    // Down posted the new row and moved to the row below it, the record that was current before
    // Insert.
    EXPECT_EQ(viewRow(), at + 1);
    EXPECT_EQ(currentId(), before);
    EXPECT_EQ(shownText(grid, at, 0), "Neu");
    tasks.Refresh();
    expectShownAsStored();

    // Edited in place by keys, posted by Enter.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_F2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Ctrl+A selects the existing text, so the typed text replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Angebot 2");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over from the event loop
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot 2");
    key(Qt::Key_Down);
    expectShownAsStored();

    // Another statement: the view shows its rows from the top.
    key(Qt::Key_PageDown);
    tasks.Close();
    tasks.SQL().Clear();
    // With another statement the grid starts again at row 0, scrolled to the top.
    tasks.SQL().Add("select * from task where effort > 4 order by title desc");
    tasks.Open();
    EXPECT_EQ(viewRow(), 0);
    EXPECT_EQ(grid.rowAt(0), 0);
    expectShownAsStored();
}

}  // namespace

namespace {

// A list of years on the embedded database. Its whole result is read when the list opens: an
// unread rest would keep a read snapshot open while the window waits for the user, and the
// connection's next write would fail once another program had written.
class VeryLongGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        tasks.Close();
        exec(
            "with recursive n(i) as (select 4 union all select i + 1 from n where i < 20000) "
            "insert into task select i, 'Aufgabe ' || i, 1 + i % 2, NULL, i % 10 from n");
        tasks.Open();
        grid.show();
        grid.setFocus();
    }
};

}  // namespace

TEST_F(VeryLongGridTest, TheEmbeddedDatabaseReadsTheWholeListWhenItOpens) {
    // The 3 original tasks plus ids 4 to 20000 make 20000 rows, all in the buffer right after
    // opening.
    EXPECT_EQ(tasks.BufferCount(), 20000) << "no unread rest holds a snapshot";
    EXPECT_EQ(grid.model()->rowCount(), 20000);
    // The navigator's "last": the grid stands on the last, shown as stored.
    tasks.Last();
    // Pending events are run before the view's current row is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewRow(), 19999);
    // Row 19999, the last, holds id 20000.
    EXPECT_EQ(shownText(grid, 19999, 0).toStdString(), "Aufgabe 20000");
    EXPECT_EQ(shownText(grid, 19999, 2).toStdString(), "20000");
}
