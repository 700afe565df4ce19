/*
 * Builds the three members in declaration order, so the main window receives a configuration
 * module and login form that already exist. It then gives the window the arguments joined by
 * spaces and the path of the executable.
 */
#include "dbadmin/AdminForms.h"

#include <QCoreApplication>

#include "platform/app/QtText.h"
#include "vok/messageLanguage.h"

AdminForms::AdminForms(const QStringList& arguments)
    : ConfigDataModule(std::make_unique<TConfigDataModule>()),
      LoginForm(std::make_unique<TLoginForm>()),
      MainForm(std::make_unique<TOrvellarDbManagementForm>(*ConfigDataModule, *LoginForm)) {
    // the whole program speaks English, the database layer's messages too
    vok::setMessageLanguage(vok::MessageLanguage::English);
    MainForm->commandLine = toUtf8(arguments.join(' '));
    MainForm->programPath = toUtf8(QCoreApplication::applicationFilePath());
}
