/*
 * Lets the logged-in user grant rights on his own data. The rights table is filtered to the rows
 * he owns, and a grid and a navigator browse those rows. Three radio groups show and set the
 * current row's PERMISSIONS value: each scroll splits that value into three levels with
 * rightsLevel and checks them. A click merges the chosen level back with withRightsLevel and
 * enters edit mode only when the value really changes. FormShow opens the lookup query before the
 * table, and FormClose closes both.
 */
#include "planner/users/Permissionsfrm.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "planner/core/PlannerDatabase.h"
#include "platform/users/users.h"

TPermissionsForm::TPermissionsForm(QWidget* parent)
    : TPlannerDialog(parent), DBGrid1(new TDBGrid(this)), DBNavigator(new TDBNavigator(this)) {
    setWindowTitle("Rechte");
    QueryAll.DatabaseName(plannerDatabaseName);
    QueryAll.SQL().Add("select id, username from user_tab order by username");

    TableACLs.DatabaseName(plannerDatabaseName);
    TableACLs.TableName("ACLS.db");
    // Owner, receiver and rights value stay hidden. The grid shows the receiver through the lookup
    // field, TableACLsAfterInsert fills owner and rights, and the receiver is left for the user to
    // pick.
    for (const char* name : {"ORVELLAR_ID", "USER_ID", "PERMISSIONS"}) {
        TField& field = TableACLs.AddField(name, ftInteger);
        field.Required(true);
        field.Visible(false);
    }
    // Finds USER_ID in QueryAll's id column and shows that row's username, which is why FormShow
    // opens QueryAll before the table.
    TField& receiver = TableACLs.AddLookupField("USERNAME", "USER_ID", QueryAll, "id", "username");
    receiver.DisplayLabel("Benutzer/Gruppe");
    receiver.DisplayWidth(40);
    TableACLs.AfterInsert = [this](TDataSet& ds) { TableACLsAfterInsert(ds); };
    TableACLs.AfterScroll = [this](TDataSet& ds) { TableACLsAfterScroll(ds); };

    DBGrid1->DataSource(&DataSourceACLs);
    DBNavigator->DataSource(&DataSourceACLs);
    // Each call stores its button group in buttons_ at the group's enum value, where buttonsOf and
    // ItemIndex look it up.
    RadioGroupOrvellas = makeRadioGroup("Termine", RightsGroup::Appointments);
    RadioGroupRecurring = makeRadioGroup("Regelmässige Termine", RightsGroup::Recurring);
    RadioGroupActivities = makeRadioGroup("Tätigkeiten", RightsGroup::Activities);

    auto* left = new QVBoxLayout;
    left->addWidget(DBNavigator);
    left->addWidget(DBGrid1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroupOrvellas);
    right->addWidget(RadioGroupRecurring);
    right->addWidget(RadioGroupActivities);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(560, 340);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

TPermissionsForm::~TPermissionsForm() {
    // The table's handlers point here; they must not run while the members go.
    TableACLs.AfterScroll = nullptr;
    TableACLs.AfterInsert = nullptr;
}

QGroupBox* TPermissionsForm::makeRadioGroup(const char* caption, RightsGroup group) {
    auto* box = new QGroupBox(QString::fromUtf8(caption), this);
    auto* buttons = new QButtonGroup(box);
    auto* column = new QVBoxLayout(box);
    const char* items[] = {"Kein Recht", "Lesen", "Schreiben"};
    // Button ids equal the RightsLevel values 0 to 2, so idClicked's id casts straight back to a
    // level and ItemIndex finds a button by its level.
    for (int level = levelNone; level <= levelWrite; ++level) {
        auto* item = new QRadioButton(QString::fromUtf8(items[level]), box);
        buttons->addButton(item, level);
        column->addWidget(item);
    }
    buttons_[static_cast<int>(group)] = buttons;
    connect(buttons, &QButtonGroup::idClicked, this,
            [this, group](int level) { RadioGroupClick(group, static_cast<RightsLevel>(level)); });
    return box;
}

QButtonGroup* TPermissionsForm::buttonsOf(RightsGroup group) const { return buttons_[static_cast<int>(group)]; }

void TPermissionsForm::ItemIndex(RightsGroup group, RightsLevel level) {
    buttonsOf(group)->button(level)->setChecked(true);
}

void TPermissionsForm::FormShow() {
    QueryAll.Open();
    // Only rows owned by the logged-in user are listed; TableACLsAfterInsert gives new rows the
    // same owner, so they stay inside the filter.
    TableACLs.Filter("ORVELLAR_ID=" + std::to_string(vok::vcl::currentUser.id));
    TableACLs.Filtered(true);
    TableACLs.Open();
    // Called by hand so the radio groups show the first row's levels as soon as the form opens.
    TableACLsAfterScroll(TableACLs);
}

void TPermissionsForm::FormClose() {
    TableACLs.Close();
    QueryAll.Close();
}

void TPermissionsForm::TableACLsAfterInsert(TDataSet& dataSet) {
    // A new row belongs to the logged-in user and starts with no right in any group.
    dataSet.FieldByName("ORVELLAR_ID").AsInteger(vok::vcl::currentUser.id);
    dataSet.FieldByName("PERMISSIONS").AsInteger(0);
}

void TPermissionsForm::TableACLsAfterScroll(TDataSet& dataSet) {
    const int permissions = dataSet.FieldByName("PERMISSIONS").AsInteger();
    for (RightsGroup group : {RightsGroup::Appointments, RightsGroup::Recurring, RightsGroup::Activities})
        ItemIndex(group, rightsLevel(permissions, group));
}

void TPermissionsForm::RadioGroupClick(RightsGroup group, RightsLevel level) {
    TField& field = TableACLs.FieldByName("PERMISSIONS");
    // An empty table in insert state falls through, because the row being inserted holds the
    // choice.
    if (TableACLs.IsEmpty() && TableACLs.State() == dsBrowse) {
        // No row to hold the choice: show what there is again.
        TableACLsAfterScroll(TableACLs);
        return;
    }
    const int p = field.AsInteger();
    const int changed = withRightsLevel(p, group, level);
    // withRightsLevel also drops every bit above the three groups, so a stored value carrying such
    // bits counts as changed even when the same level is clicked again.
    if (changed == p) return;
    // In insert or edit state the row is already being changed, so only browse needs Edit.
    if (TableACLs.State() == dsBrowse) TableACLs.Edit();
    field.AsInteger(changed);
}
