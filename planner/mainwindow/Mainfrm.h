#pragma once
// The planner's main window: the MDI area with the users' windows, the file, window and help
// menus, the tool button "Ende", the status bar with the clock, the tray icon, the start-up
// sequence, the login, and opening a user's windows as the logged-in user's rights allow.
#include <QLabel>
#include <QMainWindow>
#include <map>
#include <memory>

#include "planner/core/MinuteTimer.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/UserWindows.h"
#include "planner/startup/StartupSequence.h"
#include "platform/app/MdiChildren.h"
#include "platform/app/Messages.h"
#include "platform/system/TrayIcon.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;

class TMainForm : public QMainWindow, private StartupHost {
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    PlannerDatabase database;
    TDatabase& theDatabase() { return database.theDatabase; }
    QMdiArea* mdiArea;
    MdiChildren children;

    QMenu* FileMenu;
    QMenu* WindowMenu;
    QMenu* HelpMenu;
    QAction* FileUser;
    QAction* Projekte1;
    QAction* Rechte1;
    QAction* FileLogin;
    QAction* Kennwortndern1;
    QAction* Einstellungen1;
    QAction* Ende1;
    QAction* about;
    QToolBar* ToolBar1;
    QAction* ToolButton1;
    QLabel* StatusPanels[4];
    MinuteTimer theTimer;
    TrayIcon trayIcon{*this};

    // How each kind of user window is made; a kind without a maker is not created.
    std::map<UserWindowKind, UserWindowMaker> userWindowMakers;

    // The start-up sequence; afterwards Application().Tag is 1 when it ended the program.
    void FormShow();
    void FormActivate();
    void login();
    void openUserWindows(int userId);
    int getRights(int userId);
    // The logged-in user, or null.
    const vok::vcl::UserOrGroup* loggedInUser() const { return currentUser; }

    void FileLoginClick();
    void Kennwortndern1Click();
    void theTimerTimer();
    void AppMinimize();
    void AppWindowProc(TMessage& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    // Running recordings of the open activity windows get their end now.
    void endRecordings();
    void buildStatusBar();

    // StartupHost
    void clearFailedMark() override;
    void setDateFormats() override;
    StartupSettings settings() override;
    vok::STRING systemUserName() override;
    vok::STRING tempDir() override;
    bool instanceRunning(const vok::STRING& title) override;
    void restoreInstance(const vok::STRING& title) override;
    void setPrivateDir(const std::string& dir) override;
    void openDatabase(const std::string& alias, const std::optional<std::string>& netFileDir) override;
    void closeDatabase() override;
    const vok::vcl::UserOrGroup* runLogin() override;
    void loggedIn(const vok::STRING& title, const vok::STRING& systemUser) override;
    void fail() override;

    const vok::vcl::UserOrGroup* currentUser = nullptr;
};

// Makes the activity window of a user, as the main window opens it.
QWidget* makeActivityWindow(const vok::vcl::UserOrGroup& user, int rights);
