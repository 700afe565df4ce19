/*
 * Edits users and groups, which share the table user_tab and are told apart by TYPE (0 users, 1
 * groups). The Users and Groups buttons reopen the table under that filter and make fields
 * writable only as far as the logged-in user's own bits allow. On the user page four check boxes
 * mirror the PERMISSIONS bits: each scroll loads them and BeforePost writes them back. The group
 * page lists the U_MEMBER rows tied to the current group through master fields. Posting refuses
 * guarded rows and taken names and then reloads the lookup queries; deleting removes every row
 * naming the id in one transaction.
 */
#include "planner/users/UserDlg.h"

#include <algorithm>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/users/dbQuery.h"
#include "platform/users/rights.h"
#include "platform/users/users.h"

namespace {

// The bits of user_tab.PERMISSIONS, in the order of their check boxes.
constexpr int permissionBits[] = {vok::vcl::permLoginEnabled, vok::vcl::permGroupAdministration,
                                  vok::vcl::permUserAdministration, vok::vcl::permSystemAdministration};

// Whether the logged-in user holds any of these bits of user_tab.PERMISSIONS.
bool loggedInHolds(int bits) { return (vok::vcl::currentUser.permissions & bits) != 0; }
// Either bit lets the logged-in user edit users (first) or groups (second); system administration
// grants both.
constexpr int userEditors = vok::vcl::permUserAdministration | vok::vcl::permSystemAdministration;
constexpr int groupEditors = vok::vcl::permGroupAdministration | vok::vcl::permSystemAdministration;

void hideField(TField& field) { field.Visible(false); }

// Only a user row (type 0) counts, so a group row with the bit set is not guarded.
bool isSystemAdministrator(int type, int permissions) {
    return type == 0 && (permissions & vok::vcl::permSystemAdministration) != 0;
}

// Every row that names the user or group, as owner, grantee, member or group: a later row
// with the same id must not find them.
void deleteReferencesTo(const std::string& databaseName, int id) {
    // Each statement binds the same id twice under two parameter names, one for each column it
    // compares.
    for (const char* sql : {"delete from acls where orvellar_id = :theId or user_id = :sameId",
                            "delete from u_rights where user_id = :theId or group_id = :sameId",
                            "delete from u_member where group_id = :theId or member_id = :sameId"}) {
        auto query = vok::vcl::newQuery(databaseName, sql);
        query->ParamByName("theId").AsInteger(id);
        query->ParamByName("sameId").AsInteger(id);
        query->ExecSQL();
    }
    // Users whose department was this group keep their row and lose only the department.
    auto departments =
        vok::vcl::newQuery(databaseName, "update user_tab set department = null where department = :theId");
    departments->ParamByName("theId").AsInteger(id);
    departments->ExecSQL();
}

}  // namespace

TUserDialog::TUserDialog(QWidget* parent)
    : TPlannerDialog(parent),
      Panel1(new QWidget(this)),
      DBNavigatorUser(new TDBNavigator(Panel1)),
      BitBtnUsers(new QPushButton("Users", Panel1)),
      BitBtnGroups(new QPushButton("Groups", Panel1)),
      DBGridUser(new TDBGrid(this)),
      Label2(new QLabel("Name", this)),
      DBEditUsername(new TDBEdit(this)),
      Label1(new QLabel("Department", this)),
      DBLookupComboBoxDepartment(new TDBLookupComboBox(this)),
      PageControl(new QTabWidget(this)) {
    setWindowTitle("User & Groups");
    // No database is set here: execute gives every dataset its database before the dialog shows.
    QueryGroups.SQL().Add("select id, username from user_tab where type=1 order by username");
    QueryAll.SQL().Add("select id, username from user_tab order by username");
    defineFields();

    auto* bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(DBNavigatorUser);
    bar->addStretch();
    bar->addWidget(BitBtnUsers);
    bar->addWidget(BitBtnGroups);
    DBNavigatorUser->DataSource(&DataSourceUser);
    // Choosing the list is no answer to the dialog: Enter in a field must never click it.
    for (QPushButton* list : {BitBtnUsers, BitBtnGroups}) list->setAutoDefault(false);
    connect(BitBtnUsers, &QPushButton::clicked, this, [this] { BitBtnUsersClick(); });
    connect(BitBtnGroups, &QPushButton::clicked, this, [this] { BitBtnGroupsClick(); });

    DBGridUser->DataSource(&DataSourceUser);
    DBGridUser->Columns({{"USERNAME", "Name"}});
    DBGridUser->ReadOnly(true);
    // A double-click chooses the current row and ends the dialog; see DBGridUserDblClick.
    connect(DBGridUser, &QAbstractItemView::doubleClicked, this, [this] { DBGridUserDblClick(); });

    DBEditUsername->DataSource(&DataSourceUser);
    DBEditUsername->DataField("USERNAME");
    DBLookupComboBoxDepartment->DataSource(&DataSourceUser);
    DBLookupComboBoxDepartment->DataField("DEPARTMENT");
    // Departments are picked from groups only: QueryGroups lists type 1 rows, and the group's id
    // is stored in DEPARTMENT.
    DBLookupComboBoxDepartment->ListSource(&DataSourceGroups);
    DBLookupComboBoxDepartment->KeyField = "id";
    DBLookupComboBoxDepartment->ListField = "username";

    // The pages create the name edits and check boxes that the scroll and post handlers use; no
    // table is open before FormShow, so no handler runs earlier.
    TabSheetUser = buildUserPage();
    TabSheetGroup = buildGroupPage();
    PageControl->addTab(TabSheetUser, "User");
    PageControl->addTab(TabSheetGroup, "Group");

    auto* names = new QFormLayout;
    names->addRow(Label2, DBEditUsername);
    names->addRow(Label1, DBLookupComboBoxDepartment);
    auto* right = new QVBoxLayout;
    right->addLayout(names);
    right->addWidget(PageControl, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGridUser, 2);
    body->addLayout(right, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(body, 1);
    resize(600, 380);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

TUserDialog::~TUserDialog() {
    // The tables' handlers point here; they must not run while the members go.
    TableUser.AfterInsert = nullptr;
    TableUser.AfterScroll = nullptr;
    TableUser.BeforePost = nullptr;
    TableUser.AfterPost = nullptr;
    TableUser.BeforeDelete = nullptr;
    TableUser.AfterDelete = nullptr;
    TableUser.OnDeleteError = nullptr;
}

void TUserDialog::defineFields() {
    TableUser.TableName("user_tab");
    TableUser.IndexName("USERNAME_IDX");
    // ID and TYPE are filled in TableUserAfterInsert, and PERMISSIONS from the check boxes in
    // TableUserBeforePost.
    for (const char* name : {"ID", "TYPE", "DEPARTMENT", "PERMISSIONS"}) hideField(TableUser.AddField(name, ftInteger));
    TableUser.FieldByName("TYPE").Required(true);
    TField& password = TableUser.AddField("MD5_PASSWD", ftString, 32);
    hideField(password);
    // Its owner changes it; the dialog never does, so that is no conflict with an edit here.
    password.InWhere(false);
    hideField(TableUser.AddField("LASTNAME", ftString, 255));
    hideField(TableUser.AddField("FIRSTNAME", ftString, 255));
    TField& name = TableUser.AddField("USERNAME", ftString, 64);
    name.DisplayLabel("Name");
    name.Required(true);
    TableUser.AfterInsert = [this](TDataSet& ds) { TableUserAfterInsert(ds); };
    TableUser.AfterScroll = [this](TDataSet& ds) { TableUserAfterScroll(ds); };
    TableUser.BeforePost = [this](TDataSet& ds) { TableUserBeforePost(ds); };
    TableUser.AfterPost = [this](TDataSet& ds) { TableUserAfterPost(ds); };
    TableUser.BeforeDelete = [this](TDataSet& ds) { TableUserBeforeDelete(ds); };
    TableUser.AfterDelete = [this](TDataSet& ds) { TableUserAfterDelete(ds); };
    TableUser.OnDeleteError = [this](TDataSet& ds) { TableUserDeleteError(ds); };

    TableMember.TableName("U_MEMBER");
    // Through MasterSource and MasterFields the member table shows only rows whose GROUP_ID equals
    // the current user_tab row's ID.
    TableMember.IndexFieldNames("GROUP_ID");
    TableMember.MasterSource(&DataSourceUser);
    TableMember.MasterFields("ID");
    hideField(TableMember.AddField("GROUP_ID", ftInteger));
    hideField(TableMember.AddField("MEMBER_ID", ftInteger));
    // Members are resolved through QueryAll, which lists both users and groups.
    TField& member = TableMember.AddLookupField("MEMBERNAME", "MEMBER_ID", QueryAll, "id", "username");
    member.DisplayLabel("Member");
    member.DisplayWidth(60);
}

QWidget* TUserDialog::buildUserPage() {
    auto* page = new QWidget;
    Label3 = new QLabel("Last Name", page);
    DBEditLastName = new TDBEdit(page);
    Label4 = new QLabel("First Name", page);
    DBEditFirstName = new TDBEdit(page);
    DBEditLastName->DataSource(&DataSourceUser);
    DBEditLastName->DataField("LASTNAME");
    DBEditFirstName->DataSource(&DataSourceUser);
    DBEditFirstName->DataField("FIRSTNAME");

    GroupBoxPermissions = new QGroupBox("Permissions", page);
    CheckBoxLogin = new QCheckBox("Login Enabled", GroupBoxPermissions);
    CheckBoxGroupAdmin = new QCheckBox("Group Administration", GroupBoxPermissions);
    CheckBoxUserAdmin = new QCheckBox("User Administration", GroupBoxPermissions);
    CheckBoxSystemAdmin = new QCheckBox("System Administration", GroupBoxPermissions);
    auto* boxes = new QVBoxLayout(GroupBoxPermissions);
    for (int bit : permissionBits) {
        boxes->addWidget(permissionBox(bit));
        // Checking a box touches no field, so the click starts edit mode itself; the bits reach
        // PERMISSIONS only in TableUserBeforePost.
        connect(permissionBox(bit), &QCheckBox::clicked, this, [this] { StartEditMode(); });
    }

    auto* names = new QFormLayout;
    names->addRow(Label3, DBEditLastName);
    names->addRow(Label4, DBEditFirstName);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(names);
    layout->addWidget(GroupBoxPermissions);
    layout->addStretch();
    return page;
}

QWidget* TUserDialog::buildGroupPage() {
    auto* page = new QWidget;
    DBNavigatorMember = new TDBNavigator(page);
    DBGridMember = new TDBGrid(page);
    DBNavigatorMember->DataSource(&DataSourceMember);
    DBGridMember->DataSource(&DataSourceMember);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBNavigatorMember, 0, Qt::AlignLeft);
    layout->addWidget(DBGridMember, 1);
    return page;
}

// Any bit other than the first three maps to the system-administration box, so only the four bits
// of permissionBits belong here.
QCheckBox* TUserDialog::permissionBox(int bit) const {
    switch (bit) {
        case vok::vcl::permLoginEnabled:
            return CheckBoxLogin;
        case vok::vcl::permGroupAdministration:
            return CheckBoxGroupAdmin;
        case vok::vcl::permUserAdministration:
            return CheckBoxUserAdmin;
        default:
            return CheckBoxSystemAdmin;
    }
}

TModalResult TUserDialog::execute(const std::string& databaseName) {
    // All four datasets need the database before ShowModal, since FormShow opens them.
    for (TDataSet* ds : std::initializer_list<TDataSet*>{&TableUser, &TableMember, &QueryGroups, &QueryAll})
        ds->DatabaseName(databaseName);
    return ShowModal();
}

void TUserDialog::FormShow() {
    // Cleared on every show, so a dialog closed without a double-click reports no earlier choice.
    selectedId_ = 0;
    QueryAll.Open();
    QueryGroups.Open();
    BitBtnUsersClick();
}

void TUserDialog::FormClose() {
    TableMember.Close();
    TableUser.Close();
    QueryGroups.Close();
    QueryAll.Close();
}

void TUserDialog::DBGridUserDblClick() {
    // Without an open, non-empty list there is no row to choose, and the dialog stays open.
    if (!TableUser.Active() || TableUser.IsEmpty()) return;
    selectedId_ = TableUser.FieldByName("ID").AsInteger();
    done(QDialog::Accepted);
}

void TUserDialog::listType(int type) {
    // Set before the table reopens, so a row inserted after the switch gets the listed type and
    // stays inside the new filter.
    newRowType_ = type;
    TableMember.Close();
    TableUser.Close();
    TableUser.Filter("TYPE=" + std::to_string(type));
    TableUser.Filtered(true);
}

void TUserDialog::showPage(QWidget* page) {
    const bool users = page == TabSheetUser;
    // Only the page matching the list is visible, so permission boxes never show beside a group.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetUser), users);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetGroup), !users);
    PageControl->setCurrentWidget(page);
}

void TUserDialog::BitBtnUsersClick() {
    listType(0);
    const bool editsUsers = loggedInHolds(userEditors);
    TableUser.ReadOnly(!editsUsers);
    // Login may be changed by user or system administrators, while the three administration bits
    // only a system administrator may change; showRowWritable later narrows the login box for each
    // row.
    CheckBoxLogin->setEnabled(editsUsers);
    for (QCheckBox* box : {CheckBoxGroupAdmin, CheckBoxUserAdmin, CheckBoxSystemAdmin})
        box->setEnabled(loggedInHolds(vok::vcl::permSystemAdministration));
    TableUser.Open();
    showPage(TabSheetUser);
}

void TUserDialog::BitBtnGroupsClick() {
    listType(1);
    const bool editsGroups = loggedInHolds(groupEditors);
    TableUser.ReadOnly(!editsGroups);
    // Memberships follow the same right as the group rows themselves.
    TableMember.ReadOnly(!editsGroups);
    TableUser.Open();
    TableMember.Open();
    showPage(TabSheetGroup);
}

void TUserDialog::TableUserAfterInsert(TDataSet& dataSet) {
    // Above every id still owning appointments or rules, so that a new user never gets a
    // deleted user's data.
    const std::string& db = dataSet.DatabaseName();
    // The new id is the largest of the three. Example: if getNextId gives 12 for user_tab, 15 for
    // orvella and 9 for recurring, the row gets 15.
    dataSet.FieldByName("ID").AsInteger(
        std::max({vok::vcl::getNextId(db, "user_tab", "ID"), vok::vcl::getNextId(db, "orvella", "USERID"),
                  vok::vcl::getNextId(db, "recurring", "USERID")}));
    dataSet.FieldByName("TYPE").AsInteger(newRowType_);
}

void TUserDialog::TableUserAfterScroll(TDataSet& dataSet) {
    const int permissions = dataSet.FieldByName("PERMISSIONS").AsInteger();
    // The boxes are loaded from the row rather than bound to it, so each scroll must refresh them.
    for (int bit : permissionBits) permissionBox(bit)->setChecked((permissions & bit) != 0);
    // A box clicked on the row left behind put the table into edit mode: drop that edit.
    if (dataSet.State() == dsEdit) dataSet.Cancel();
    showRowWritable();
}

bool TUserDialog::rowWritable() const {
    if (TableUser.ReadOnly()) return false;
    // With a read-only list the answer is false. With a system administrator logged in, or no
    // current row, it is true. Otherwise only a system administrator's user row is refused.
    if (loggedInHolds(vok::vcl::permSystemAdministration) || !TableUser.Active() || TableUser.IsEmpty()) return true;
    // The cast only lets FieldByName be called from this const method; the fields are only read.
    auto& table = const_cast<TTable&>(TableUser);
    return !isSystemAdministrator(table.FieldByName("TYPE").AsInteger(), table.FieldByName("PERMISSIONS").AsInteger());
}

void TUserDialog::showRowWritable() {
    const bool writable = rowWritable();
    for (TDBEdit* edit : {DBEditUsername, DBEditLastName, DBEditFirstName}) edit->ReadOnly(!writable);
    DBLookupComboBoxDepartment->ReadOnly(!writable);
    // The login box needs both a writable row and a user-editing bit, while the other boxes keep
    // what BitBtnUsersClick set.
    CheckBoxLogin->setEnabled(writable && loggedInHolds(userEditors));
}

void TUserDialog::StartEditMode() {
    // An insert or a running edit is left as it is. On a guarded row no edit starts, so the
    // clicked box changes only on screen until the next scroll reloads it.
    if (rowWritable() && TableUser.State() == dsBrowse) TableUser.Edit();
}

void TUserDialog::TableUserBeforePost(TDataSet& dataSet) {
    // PERMISSIONS is rebuilt from the four boxes alone, so bits outside permissionBits are not
    // kept.
    int permissions = 0;
    for (int bit : permissionBits)
        if (permissionBox(bit)->isChecked()) permissions |= bit;
    // A system administrator's row, and the right itself, only a system administrator changes.
    const int type = dataSet.FieldByName("TYPE").AsInteger();
    // Checking the stored value stops changes to a system administrator, and checking the new
    // value stops the right being granted. Example: a user administrator who checks System
    // Administration on a plain user gets Permission Denied.
    if (!loggedInHolds(vok::vcl::permSystemAdministration) &&
        (isSystemAdministrator(type, dataSet.FieldByName("PERMISSIONS").AsInteger()) ||
         isSystemAdministrator(type, permissions)))
        throw Exception("Permission Denied");
    dataSet.FieldByName("PERMISSIONS").AsInteger(permissions);
    refuseTakenName(dataSet);
}

// A name is one user's or group's: the logins could not tell two rows bearing it apart.
void TUserDialog::refuseTakenName(TDataSet& dataSet) {
    const vok::STRING name = dataSet.FieldByName("USERNAME").AsString();
    const int id = dataSet.FieldByName("ID").AsInteger();
    // The row's own id is skipped, so saving an existing row under its unchanged name passes.
    for (int other : vok::vcl::idsNamed(dataSet.DatabaseName(), name))
        if (other != id)
            throw Exception("Der Name \"" + name.toStdString() +
                            "\" ist bereits vergeben; bitte einen anderen w\xc3\xa4hlen.");
}

void TUserDialog::TableUserAfterPost(TDataSet& dataSet) {
    // Only a saved group changes the department list, but any save can rename a row or add an id
    // that the member lookup reads from QueryAll.
    if (dataSet.FieldByName("TYPE").AsInteger() == 1) {
        QueryGroups.Close();
        QueryGroups.Open();
    }
    QueryAll.Close();
    QueryAll.Open();
}

void TUserDialog::TableUserBeforeDelete(TDataSet& dataSet) {
    // The same guard as in TableUserBeforePost, so a non-system-administrator cannot delete a
    // system administrator.
    if (!loggedInHolds(vok::vcl::permSystemAdministration) &&
        isSystemAdministrator(dataSet.FieldByName("TYPE").AsInteger(), dataSet.FieldByName("PERMISSIONS").AsInteger()))
        throw Exception("Permission Denied");
    // The row and everything naming it go together (AfterDelete commits, a failed delete
    // rolls back).
    TDatabase& db = dataSet.Database();
    // A transaction already open belongs to its caller, who ends it; this delete then only joins
    // it.
    ownDeleteTransaction_ = !db.InTransaction();
    if (ownDeleteTransaction_) db.StartTransaction();
    try {
        deleteReferencesTo(dataSet.DatabaseName(), dataSet.FieldByName("ID").AsInteger());
    } catch (...) {
        // Rolls back the reference deletes and clears the flag, then rethrows to whoever started
        // the delete.
        TableUserDeleteError(dataSet);
        throw;
    }
}

void TUserDialog::TableUserAfterDelete(TDataSet& dataSet) {
    // Commits the reference deletes together with the row only when TableUserBeforeDelete opened
    // the transaction.
    if (ownDeleteTransaction_) dataSet.Database().Commit();
    ownDeleteTransaction_ = false;
}

void TUserDialog::TableUserDeleteError(TDataSet& dataSet) {
    if (ownDeleteTransaction_) dataSet.Database().Rollback();
    // Reached through OnDeleteError and from TableUserBeforeDelete's catch; clearing the flag lets
    // the next delete decide afresh.
    ownDeleteTransaction_ = false;
}
