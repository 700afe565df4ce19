// A small window with a navigator over a grid, saved as a picture for looking at the
// controls (ORV_DEMO_PNG names the file; /tmp/orv_grid_demo.png by default).
#include <QImage>
#include <QVBoxLayout>
#include <cstdlib>

#include "platform/app/Screenshot.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"
#include "tests/platform/controls/SqliteDataSet.h"

namespace {

using DemoWindow = SqliteDataSet;

TEST_F(DemoWindow, GridAndNavigatorAreSavedAsAPicture) {
    QWidget window;
    window.setWindowTitle("Tätigkeiten");
    auto* layout = new QVBoxLayout(&window);
    auto* nav = new TDBNavigator;
    auto* grid = new TDBGrid;
    layout->addWidget(nav);
    layout->addWidget(grid);
    nav->DataSource(&source);
    grid->DataSource(&source);
    grid->Columns({{"id", "ID", 40, true}, {"title", "Aufgabe", 200, false}, {"effort", "Aufwand", 80, false},
                   {"transfered", "Übertragen", 90, false}});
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
    const char* path = std::getenv("ORV_DEMO_PNG");
    QString file = path ? path : "/tmp/orv_grid_demo.png";
    ASSERT_TRUE(saveScreenshot(window, file));
    QImage saved(file);
    EXPECT_EQ(saved.size(), window.size());
}

}  // namespace
