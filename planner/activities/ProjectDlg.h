#pragma once
// The list editor of the projects that tasks and activities are booked on. New ids and the
// guard against deleting a project in use are the data module's.
#include "common/TPlannerDialog.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"

class TtheDataModule;

class TProjectDialog : public TPlannerDialog {
public:
    explicit TProjectDialog(TtheDataModule& dataModule, QWidget* parent = nullptr);

    TDBNavigator* DBNavigator;
    TDBGrid* DBGrid1;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    TtheDataModule& dataModule_;
};
