/*
 * Builds the project dialog: a navigator and a one-column grid, both on the data module's project
 * source, stacked vertically.
 */
#include "planner/activities/ProjectDlg.h"

#include <QVBoxLayout>

#include "planner/core/Dataunit.h"

TProjectDialog::TProjectDialog(TtheDataModule& dataModule, QWidget* parent)
    : TPlannerDialog(parent), DBNavigator(new TDBNavigator(this)), DBGrid1(new TDBGrid(this)), dataModule_(dataModule) {
    setWindowTitle("Projekte");
    DBNavigator->DataSource(&dataModule.ProjectSource);
    DBGrid1->DataSource(&dataModule.ProjectSource);
    DBGrid1->Columns({{"NAME", "Name"}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBNavigator, 0, Qt::AlignLeft);
    layout->addWidget(DBGrid1, 1);
    resize(360, 420);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// The project table is open only while the dialog is shown.
void TProjectDialog::FormShow() { dataModule_.ProjectTable.Open(); }

void TProjectDialog::FormClose() { dataModule_.ProjectTable.Close(); }
