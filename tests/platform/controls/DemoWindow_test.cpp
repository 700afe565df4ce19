// A small window with a navigator over a grid whose rows the program colours, kept as a
// picture for looking at the controls.
#include <QVBoxLayout>

#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

using DemoWindow = SqliteDataSet;

// The navigator and grid share one data source, so they show the same rows and the same current
// record.
TEST_F(DemoWindow, GridShowsTheRowColoursTheProgramChooses) {
    QWidget window;
    window.setWindowTitle("Tätigkeiten");
    auto* layout = new QVBoxLayout(&window);
    auto* nav = new TDBNavigator;
    auto* grid = new TDBGrid;
    layout->addWidget(nav);
    layout->addWidget(grid);
    nav->DataSource(&source);
    grid->DataSource(&source);
    grid->Columns({{"id", "ID", 40, true},
                   {"title", "Aufgabe", 200, false},
                   {"effort", "Aufwand", 80, false},
                   {"transfered", "Übertragen", 90, false}});
    // The callback only sets a background and then asks for the default drawing. The current row
    // is left alone, so it keeps the highlight colour checked below.
    grid->OnDrawColumnCell = [](TDrawCellInfo& cell) {
        if (!cell.selected) {
            if (!cell.Value("transfered").isNull())
                cell.Background = QColor(255, 0, 0);
            else if (cell.Value("effort").toSqlText() == "8")
                cell.Background = QColor(0, 128, 0);
        }
        cell.DefaultDrawColumnCell();
    };
    tasks.Open();
    window.resize(480, 200);
    // The picture is taken and kept under its name, and the colour checks below read their cells
    // from it.
    const QImage picture = keptScreenshot(window, "controls/grid_demo.png");
    // Row 1 is task 2, the only one with transfered set. Row 2 is task 3 with effort 8. Row 0 is
    // current, since the dataset has just opened on it.
    EXPECT_EQ(cellColour(picture, window, *grid, 1, 1), QColor(255, 0, 0)) << "transferred";
    EXPECT_EQ(cellColour(picture, window, *grid, 2, 1), QColor(0, 128, 0)) << "a full day's effort";
    EXPECT_EQ(cellColour(picture, window, *grid, 0, 1), grid->palette().color(QPalette::Highlight))
        << "the current row";
}

}  // namespace
