#include "platform/controls/TDBGrid.h"

#include <QImage>

#include "tests/platform/controls/SqliteDataSet.h"

namespace {

class GridTest : public SqliteDataSet {
protected:
    TDBGrid grid;
    void SetUp() override {
        SqliteDataSet::SetUp();
        grid.DataSource(&source);
        grid.Columns({{"title", "Aufgabe", 150, false}, {"effort", "", 0, false}, {"id", "ID", 40, true}});
        grid.resize(400, 200);
        tasks.Open();
    }
    // The row the view shows as current.
    int viewRow() const { return grid.currentIndex().row(); }
    void choose(int row) { grid.setCurrentIndex(grid.model()->index(row, 0)); }
};

TEST_F(GridTest, ShowsTheColumnsWithTitlesWidthsAndRows) {
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Aufgabe");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "effort");  // the field's label
    EXPECT_EQ(grid.columnWidth(0), 150);
    EXPECT_GT(grid.columnWidth(1), 0);
    EXPECT_EQ(grid.cellText(1, 0), "Rechnung");
    EXPECT_EQ(grid.cellText(2, 1), "8");
    Qt::ItemFlags title = grid.model()->flags(grid.model()->index(0, 0));
    Qt::ItemFlags id = grid.model()->flags(grid.model()->index(0, 2));
    EXPECT_TRUE(title & Qt::ItemIsEditable);
    EXPECT_FALSE(id & Qt::ItemIsEditable);  // a read-only column
    grid.ReadOnly(true);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(GridTest, CurrentRowFollowsTheDatasetAndTheDatasetFollowsTheGrid) {
    EXPECT_EQ(grid.currentRow(), 0);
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
    EXPECT_EQ(grid.cellText(0, 0), "Angebot neu");
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot");
    choose(2);
    EXPECT_EQ(tasks.State(), dsBrowse);
    EXPECT_EQ(stored("select title from task where id = 1"), "Angebot neu");
    EXPECT_EQ(grid.cellText(0, 0), "Angebot neu");
    EXPECT_EQ(viewRow(), 2);
}

TEST_F(GridTest, EditOfAnotherRowMovesThereFirst) {
    ASSERT_TRUE(grid.model()->setData(grid.model()->index(2, 1), "13", Qt::EditRole));
    EXPECT_EQ(tasks.FieldByName("id").AsInteger(), 3);
    tasks.Post();
    EXPECT_EQ(stored("select effort from task where id = 3"), "13");
}

TEST_F(GridTest, BadValueIsShownAndTheRowStays) {
    script.expectMessage("'zwölf' is not a valid integer value", "", MB_OK | MB_ICONERROR);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 1), "zwölf", Qt::EditRole));
    EXPECT_EQ(stored("select effort from task where id = 1"), "3");
}

TEST_F(GridTest, InsertRowAppearsAtTheCursorAndGoesOnCancel) {
    tasks.Next();
    tasks.Insert();
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(viewRow(), 1);
    EXPECT_EQ(grid.cellText(1, 0), "");
    tasks.FieldByName("title").AsUtf8("Neu");
    EXPECT_EQ(grid.cellText(1, 0), "Neu");
    tasks.Cancel();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.cellText(1, 0), "Rechnung");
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
        QPoint p = grid.viewport()->mapTo(&grid, r.topLeft() + QPoint(r.width() - 3, 2));
        return image.pixelColor(p);
    };
    EXPECT_EQ(pixelOf(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(pixelOf(1, 2), QColor(255, 0, 0));
    EXPECT_NE(pixelOf(2, 0), QColor(255, 0, 0));
    // Once current, the same row is drawn the grid's own way.
    tasks.Next();
    image = grid.grab().toImage();
    EXPECT_NE(pixelOf(1, 0), QColor(255, 0, 0));
}

TEST_F(GridTest, WithoutColumnsEveryVisibleFieldShows) {
    tasks.Close();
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
    EXPECT_EQ(grid.currentRow(), -1);
}

}  // namespace
