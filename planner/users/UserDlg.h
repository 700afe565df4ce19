#pragma once
// Users and groups: their names, departments, the four administration bits and the group
// memberships, each editable only as far as the logged-in user's own administration bits
// allow. A double-click on a row chooses that user or group for the main window.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <string>

#include "common/TPlannerDialog.h"
#include "platform/controls/TDBEdit.h"
#include "platform/controls/TDBGrid.h"
#include "platform/controls/TDBLookupComboBox.h"
#include "platform/controls/TDBNavigator.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"

class TUserDialog : public TPlannerDialog {
public:
    explicit TUserDialog(QWidget* parent = nullptr);
    ~TUserDialog() override;

    // Runs the dialog on the tables of that database; mrOk when a row was chosen (selectedId).
    TModalResult execute(const std::string& databaseName);
    int selectedId() const { return selectedId_; }

    TTable TableUser;
    TTable TableMember;
    TQuery QueryGroups;
    TQuery QueryAll;
    TDataSource DataSourceUser{TableUser};
    TDataSource DataSourceMember{TableMember};
    TDataSource DataSourceGroups{QueryGroups};

    QWidget* Panel1;
    TDBNavigator* DBNavigatorUser;
    QPushButton* BitBtnUsers;
    QPushButton* BitBtnGroups;
    TDBGrid* DBGridUser;
    QLabel* Label2;
    TDBEdit* DBEditUsername;
    QLabel* Label1;
    TDBLookupComboBox* DBLookupComboBoxDepartment;
    QTabWidget* PageControl;
    QWidget* TabSheetUser;
    QWidget* TabSheetGroup;
    QLabel* Label3;
    TDBEdit* DBEditLastName;
    QLabel* Label4;
    TDBEdit* DBEditFirstName;
    QGroupBox* GroupBoxPermissions;
    QCheckBox* CheckBoxLogin;
    QCheckBox* CheckBoxGroupAdmin;
    QCheckBox* CheckBoxUserAdmin;
    QCheckBox* CheckBoxSystemAdmin;
    TDBGrid* DBGridMember;
    TDBNavigator* DBNavigatorMember;

    void DBGridUserDblClick();
    void BitBtnUsersClick();
    void BitBtnGroupsClick();
    void TableUserAfterInsert(TDataSet& dataSet);
    void TableUserAfterScroll(TDataSet& dataSet);
    void StartEditMode();
    void TableUserBeforePost(TDataSet& dataSet);
    void TableUserAfterPost(TDataSet& dataSet);
    void TableUserBeforeDelete(TDataSet& dataSet);
    void TableUserAfterDelete(TDataSet& dataSet);
    void TableUserDeleteError(TDataSet& dataSet);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void defineFields();
    QWidget* buildUserPage();
    QWidget* buildGroupPage();
    // Closes both tables and lists the rows of one type.
    void listType(int type);
    void showPage(QWidget* page);
    QCheckBox* permissionBox(int bit) const;
    // Whether the logged-in user may change the current row: a system administrator's row
    // only a system administrator may.
    bool rowWritable() const;
    void showRowWritable();
    // Refuses a name that another user or group bears (compared as the login compares).
    void refuseTakenName(TDataSet& dataSet);

    int newRowType_ = 0;  // TYPE of inserted rows: 0 users, 1 groups
    int selectedId_ = 0;
    bool ownDeleteTransaction_ = false;  // a delete began the transaction it ends
};
