// The project dialog on both backends: it edits the data module's projects through its grid
// and navigator, and a name typed longer than its column is cut to the column's size.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "planner/activities/ProjectDlg.h"
#include "planner/core/Dataunit.h"
#include "tests/platform/app/ScriptedSeam.h"
#include "tests/platform/Screenshots.h"
#include "tests/platform/UserInput.h"
#include "tests/platform/users/UserTableTest.h"

// Adds a scripted seam to the user-table fixture; the script collects the expectations it could
// not meet, and tear-down reports them.
class ProjectDialogTest : public UserTableTest {
protected:
    void TearDown() override {
        // A skipped test never ran its dialog, so the script's unmet expectations would be false
        // failures; they are reported only when the test ran, and before the base class tears
        // down.
        if (!IsSkipped()) {
            for (const auto& p : script.problems()) ADD_FAILURE() << p;
        }
        UserTableTest::TearDown();
    }

    ScriptedSeam script;
};
ORV_BOTH_BACKENDS(ProjectDialogTest);

TEST_P(ProjectDialogTest, TheProjectDialogEditsTheDataModulesProjects) {
    // Seeding id 4 means the row typed below must come out as 5, as the final row check expects.
    exec("insert into project (id, name) values (4, 'Umbau')");
    TtheDataModule dataModule;
    TProjectDialog projects(dataModule);
    SeamOverride over(script);
    // The lambda runs while the dialog is open, and the dialog then closes with mrOk; every check
    // on the live grid and table has to happen inside it.
    script.expectModal("Projekte", mrOk, [&](QDialog&) {
        TTable& t = dataModule.ProjectTable;
        ASSERT_TRUE(t.Active());
        EXPECT_EQ(projects.DBGrid1->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Name");
        // The grid shows a single column, so the id is kept out of the user's view.
        EXPECT_EQ(projects.DBGrid1->model()->columnCount(), 1) << "the id stays hidden";
        showForTyping(projects);
        QTest::mouseClick(projects.DBNavigator->button(nbInsert), Qt::LeftButton);
        settle();
        typeAndEnter("Anbau");
        // Enter posts the inserted row, which puts the table back in browse state.
        EXPECT_EQ(t.State(), dsBrowse);
        keptScreenshot(projects, "exchange/projectdlg.png");
    });
    projects.ShowModal();
    // Closing the dialog also closes its table.
    EXPECT_FALSE(dataModule.ProjectTable.Active());
    EXPECT_EQ(rowsOf("select id, name from project order by id"), "4,Umbau;5,Anbau;");
}

TEST_P(ProjectDialogTest, AProjectNameTypedLongerThanItsColumnStopsAtItsSize) {
    // The name has 73 characters, more than the column's 64.
    const std::string name = "Erweiterung des Lagers in der Halle Nord um zwei Regalreihen fuer Kunde B";  // 73
    TtheDataModule dataModule;
    TProjectDialog projects(dataModule);
    SeamOverride over(script);
    script.expectModal("Projekte", mrOk, [&](QDialog&) {
        showForTyping(projects);
        QTest::mouseClick(projects.DBNavigator->button(nbInsert), Qt::LeftButton);
        settle();
        typeAndEnter(QString::fromStdString(name));
        EXPECT_EQ(dataModule.ProjectTable.State(), dsBrowse) << "stored";
    });
    projects.ShowModal();
    // The table starts empty, so the row gets id 1, and only the first 64 characters are stored.
    EXPECT_EQ(rowsOf("select id, name from project order by id"), "1," + name.substr(0, 64) + ";");
}
