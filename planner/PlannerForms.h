#pragma once
// The application-wide forms and data modules, made once in the order the program entry
// needs and destroyed in reverse; the main window is made first and goes last.
#include <memory>

#include "common/Config.h"
#include "common/Logindlg.h"
#include "planner/AboutFrm.h"
#include "planner/Alarmdlg.h"
#include "planner/Changepassworddlg.h"
#include "planner/Dataunit.h"
#include "planner/Editdatedlg.h"
#include "planner/Exportactivitiesdlg.h"
#include "planner/Mainfrm.h"
#include "planner/OrvellarServer.h"
#include "planner/Permissionsfrm.h"
#include "planner/ProjectDlg.h"
#include "planner/Setupdlg.h"
#include "planner/UserDlg.h"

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
