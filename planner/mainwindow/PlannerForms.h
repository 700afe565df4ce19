#pragma once
// The application-wide forms and data modules, made once in the order the program entry
// needs and destroyed in reverse; the main window is made first and goes last.
#include <memory>

#include "common/Config.h"
#include "common/Logindlg.h"
#include "planner/activities/Exportactivitiesdlg.h"
#include "planner/activities/ProjectDlg.h"
#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/core/Dataunit.h"
#include "planner/mainwindow/AboutFrm.h"
#include "planner/mainwindow/Mainfrm.h"
#include "planner/mobile/OrvellarServer.h"
#include "planner/startup/Setupdlg.h"
#include "planner/users/Changepassworddlg.h"
#include "planner/users/Permissionsfrm.h"
#include "planner/users/UserDlg.h"

class PlannerForms : private MobileServiceWindows {
public:
    // Creates them all and makes them reachable through forms(); one set at a time.
    PlannerForms();
    PlannerForms(const PlannerForms&) = delete;
    PlannerForms& operator=(const PlannerForms&) = delete;
    ~PlannerForms();

    std::unique_ptr<TMainForm> MainForm;
    std::unique_ptr<TtheDataModule> theDataModule;
    std::unique_ptr<TSetupDialog> SetupDialog;
    std::unique_ptr<TProjectDialog> ProjectDialog;
    std::unique_ptr<TUserDialog> UserDialog;
    std::unique_ptr<TAlarmDialog> AlarmDialog;
    std::unique_ptr<TEditDateDialog> EditDateDialog;
    std::unique_ptr<TExportActivitiesDialog> ExportActivitiesDialog;
    std::unique_ptr<TLoginForm> LoginForm;
    std::unique_ptr<TChangePasswordForm> ChangePasswordForm;
    std::unique_ptr<TPermissionsForm> PermissionsForm;
    std::unique_ptr<TConfigDataModule> ConfigDataModule;
    std::unique_ptr<TAboutBox> AboutBox;

private:
    TActivityForm* activityWindowOf(int userId) override;
    TtheDataModule& dataModule() override;
};

// The set in force; raises std::logic_error when none is.
PlannerForms& forms();
