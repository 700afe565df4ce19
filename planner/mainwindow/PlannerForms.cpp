/*
 * Makes the application's forms and data modules once, keeps the one live set reachable through
 * forms(), and destroys them in reverse. The main window comes first and is handed to the
 * application; the dialogs are placed over it. Only a fully built set is published and registered
 * with the mobile service. The two overrides give that service a user's activity window and the
 * data module.
 */
#include "planner/mainwindow/PlannerForms.h"

#include <stdexcept>

#include "planner/activities/Activityfrm.h"
#include "platform/app/TApplication.h"

namespace {
// Null until a constructor has finished and again once the destructor runs.
PlannerForms* current = nullptr;
}

PlannerForms& forms() {
    if (!current) throw std::logic_error("The planner's forms have not been made");
    return *current;
}

PlannerForms::PlannerForms() {
    if (current) throw std::logic_error("The planner's forms exist already");
    MainForm = std::make_unique<TMainForm>();
    Application().MainForm(MainForm.get());
    theDataModule = std::make_unique<TtheDataModule>();
    SetupDialog = std::make_unique<TSetupDialog>(MainForm.get());
    // Takes the data module by reference, so that module is made before it.
    ProjectDialog = std::make_unique<TProjectDialog>(*theDataModule, MainForm.get());
    UserDialog = std::make_unique<TUserDialog>(MainForm.get());
    AlarmDialog = std::make_unique<TAlarmDialog>(MainForm.get());
    EditDateDialog = std::make_unique<TEditDateDialog>(MainForm.get());
    ExportActivitiesDialog = std::make_unique<TExportActivitiesDialog>(MainForm.get());
    LoginForm = std::make_unique<TLoginForm>(MainForm.get());
    ChangePasswordForm = std::make_unique<TChangePasswordForm>(MainForm.get());
    PermissionsForm = std::make_unique<TPermissionsForm>(MainForm.get());
    ConfigDataModule = std::make_unique<TConfigDataModule>();
    AboutBox = std::make_unique<TAboutBox>(MainForm.get());
    // Published last: if any constructor above throws, forms() still raises.
    current = this;
    registerMobileServiceWindows(this);
}

PlannerForms::~PlannerForms() {
    // Dialogs go before the main window they are placed over.
    AboutBox.reset();
    ConfigDataModule.reset();
    PermissionsForm.reset();
    ChangePasswordForm.reset();
    LoginForm.reset();
    ExportActivitiesDialog.reset();
    EditDateDialog.reset();
    AlarmDialog.reset();
    UserDialog.reset();
    ProjectDialog.reset();
    SetupDialog.reset();
    theDataModule.reset();
    // The application's main form is cleared before the window it names is destroyed.
    Application().MainForm(nullptr);
    MainForm.reset();
    current = nullptr;
    // From here on the mobile service's lookups raise std::logic_error.
    registerMobileServiceWindows(nullptr);
}

// Found among the main window's MDI children by user id; null when that user has no activity
// window open.
TActivityForm* PlannerForms::activityWindowOf(int userId) { return MainForm->children.find<TActivityForm>(userId); }

TtheDataModule& PlannerForms::dataModule() { return *theDataModule; }
