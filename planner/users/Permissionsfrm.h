#pragma once
// The permissions form: the logged-in user grants other users and groups rights on his own
// appointments, recurring rules and activities, one rights row per receiver.
#include <QButtonGroup>
#include <QGroupBox>

#include "common/TPlannerDialog.h"
#include "planner/users/PermissionBits.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBNavigator.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

class TPermissionsForm : public TPlannerDialog {
public:
    explicit TPermissionsForm(QWidget* parent = nullptr);
    ~TPermissionsForm() override;

    TQuery QueryAll;
    TTable TableACLs;
    TDataSource DataSourceACLs{TableACLs};
    TDBGrid* DBGrid1;
    TDBNavigator* DBNavigator;
    QGroupBox* RadioGroupOrvellas;
    QGroupBox* RadioGroupRecurring;
    QGroupBox* RadioGroupActivities;

    void TableACLsAfterInsert(TDataSet& dataSet);
    void TableACLsAfterScroll(TDataSet& dataSet);
    // A level chosen in one of the groups goes into the current row.
    void RadioGroupClick(RightsGroup group, RightsLevel level);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    QGroupBox* makeRadioGroup(const char* caption, RightsGroup group);
    QButtonGroup* buttonsOf(RightsGroup group) const;
    // Shows the level in the group.
    void ItemIndex(RightsGroup group, RightsLevel level);
    QButtonGroup* buttons_[3] = {};
};
