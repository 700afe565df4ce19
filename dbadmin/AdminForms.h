#pragma once
// The administration program's application-wide forms and data module, made once by the
// program entry: the configuration module and the login form, then the main window that uses
// both. Destroyed in reverse.
#include <QStringList>
#include <memory>

#include "common/Config.h"
#include "common/Logindlg.h"
#include "dbadmin/Orvellardbfrm.h"

class AdminForms {
public:
    // The main window learns the program's command line and executable path from the arguments
    // (the first is the program).
    explicit AdminForms(const QStringList& arguments);

    std::unique_ptr<TConfigDataModule> ConfigDataModule;
    std::unique_ptr<TLoginForm> LoginForm;
    std::unique_ptr<TOrvellarDbManagementForm> MainForm;
};
