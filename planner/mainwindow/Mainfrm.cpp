/*
 * The planner's MDI main window builds the menus, toolbar and four status panels. It registers one
 * maker per kind of user window and runs a minute clock. FormShow hands it to runStartupSequence,
 * which calls back into the start-up answers below: settings, database, login, loggedIn and fail.
 * fail sets Application().Tag to 1, which main checks before it restores windows and runs the
 * loop. Closing the window, ending the session and destroying the form each stop the running
 * activity recordings before the database goes.
 */
#include "planner/mainwindow/Mainfrm.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <cstdlib>

#include "planner/activities/Activityfrm.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/calendar/Calendarfrm.h"
#include "planner/core/DateFormats.h"
#include "planner/core/StatusClock.h"
#include "planner/mainwindow/PlannerForms.h"
#include "planner/mobile/MobileService.h"
#include "planner/recurring/Recurringfrm.h"
#include "planner/users/LoginLoop.h"
#include "platform/app/QtText.h"
#include "platform/app/TApplication.h"
#include "platform/db/TSession.h"
#include "platform/system/SessionEnd.h"
#include "platform/app/SingleInstance.h"
#include "platform/app/SystemInfo.h"
#include "platform/db/Exception.h"
#include "platform/users/login.h"
#include "platform/users/rights.h"
#include "platform/users/users.h"

// children wraps the MDI area, so mdiArea must be declared before children: members are
// initialized in declaration order.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), mdiArea(new QMdiArea(this)), children(*mdiArea) {
    setWindowTitle("Morvanta");
    setObjectName("MainForm");
    mdiArea->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(mdiArea);
    buildMenus();
    buildStatusBar();
    // The unique_ptr frees the form if setUser throws. release hands the raw window to whoever
    // calls the maker; openUserWindows passes it to children.add.
    userWindowMakers[wkAppointments] = [](const vok::vcl::UserOrGroup& user, int rights) {
        auto form = std::make_unique<TOrvellaForm>(*forms().EditDateDialog, *forms().AlarmDialog);
        form->setUser(user.id, user.userName, rights);
        return form.release();
    };
    userWindowMakers[wkActivities] = makeActivityWindow;
    userWindowMakers[wkCalendar] = [](const vok::vcl::UserOrGroup& user, int rights) {
        auto* form = static_cast<TCalendarForm*>(makeCalendarWindow(user, rights));
        // A callback rather than a stored reference: the calendar looks up the shared edit dialog
        // each time it needs it.
        form->editDialog = []() -> TEditDateDialog& { return *forms().EditDateDialog; };
        return form;
    };
    userWindowMakers[wkRecurring] = makeRecurringForm;
    // The first tick comes a second after the window is made, then at every full minute.
    theTimer.setInterval(1000);
    // Each tick runs through guarded, like every menu action.
    connect(&theTimer, &QTimer::timeout, this, [this] { guarded([this] { theTimerTimer(); }); });
    theTimer.start();
    resize(800, 560);
}

TMainForm::~TMainForm() {
    // The user windows are destroyed after the database member; a recording still running gets
    // its end while the database is there.
    endRecordings();
    // FormDestroy: the tray icon goes with the window, and so do the handlers pointing here.
    trayIcon.Remove();
    // Clears the application hooks that loggedIn installed, so nothing calls into the destroyed
    // window.
    Application().OnMinimize = nullptr;
    Application().WindowProc = nullptr;
}

void TMainForm::buildMenus() {
    // Adds an action whose handler runs through guarded. With an empty run the action is added but
    // left unconnected.
    auto item = [this](QMenu* menu, const char* caption, std::function<void()> run) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        if (run) connect(action, &QAction::triggered, this, [run] { guarded(run); });
        return action;
    };
    FileMenu = menuBar()->addMenu("&Datei");
    FileUser = item(FileMenu, "&Benutzer...", [this] {
        TUserDialog& dialog = *forms().UserDialog;
        if (dialog.execute(theDatabase().DatabaseName()) == mrOk) openUserWindows(dialog.selectedId());
    });
    Projekte1 = item(FileMenu, "&Projekte...", [] { forms().ProjectDialog->ShowModal(); });
    FileMenu->addSeparator();
    Rechte1 = item(FileMenu, "Rechte...", [] { forms().PermissionsForm->ShowModal(); });
    FileMenu->addSeparator();
    FileLogin = item(FileMenu, "Anmelden...", [this] { FileLoginClick(); });
    Kennwortndern1 = item(FileMenu, "Kennwort ändern...", [this] { Kennwortndern1Click(); });
    FileMenu->addSeparator();
    Einstellungen1 = item(FileMenu, "Einstellungen...", [] { forms().SetupDialog->ShowModal(); });
    FileMenu->addSeparator();
    Ende1 = item(FileMenu, "&Ende", [this] { close(); });

    WindowMenu = menuBar()->addMenu("&Fenster");
    item(WindowMenu, "Ü&bereinander", [this] { mdiArea->cascadeSubWindows(); });
    item(WindowMenu, "&Untereinander", [this] { mdiArea->tileSubWindows(); });
    item(WindowMenu, "&Nebeneinander", [this] { mdiArea->tileSubWindows(); });
    children.WindowMenu(WindowMenu);
    HelpMenu = menuBar()->addMenu("&Hilfe");
    about = item(HelpMenu, "Über &Orvella", [] { forms().AboutBox->ShowModal(); });
    children.MergeInto(menuBar(), WindowMenu);

    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setMovable(false);
    ToolButton1 = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), "Ende");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(ToolButton1, &QAction::triggered, this, [this] { close(); });
}

void TMainForm::buildStatusBar() {
    // Panel 0 stretches for hints; panel 1 gets the system user (loggedIn), panel 2 the logged-in
    // user (login), panel 3 the clock (theTimerTimer).
    const char* texts[] = {"Hints", "", "", ""};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(texts[i], this);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        StatusPanels[i]->setMinimumWidth(i == 3 ? 50 : 80);
        StatusPanels[i]->setContentsMargins(4, 0, 4, 0);
    }
    StatusPanels[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusBar()->addWidget(StatusPanels[0], 1);
    for (int i = 1; i < 4; ++i) statusBar()->addPermanentWidget(StatusPanels[i]);
}

void TMainForm::FormShow() {
    // The mobile service starts only when the start-up sequence reports success.
    if (runStartupSequence(*this)) startMobileServiceAsConfigured(settings());
}

void TMainForm::FormActivate() { setPlannerDateFormats(); }

void TMainForm::changeEvent(QEvent* event) {
    // The planner's date formats are set again each time the main window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QMainWindow::changeEvent(event);
}

void TMainForm::endRecordings() {
    // Called from the destructor, closeEvent and the session-end message, each time before the
    // database closes, so the end of a recording can still be written.
    for (QWidget* child : children.children())
        if (auto* activities = dynamic_cast<TActivityForm*>(child))
            guarded([activities] { activities->StopButtonClick(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // FormClose: the database closes with the main window, after the activity windows have
    // written the end of a running recording (they close later, when it is gone).
    endRecordings();
    database.theDatabase.Close();
    QMainWindow::closeEvent(event);
}

void TMainForm::login() {
    currentUser = runLoginLoop(currentUser, plannerDatabaseName, GetWindowsUserName(), *forms().LoginForm);
    // A user with id 0 counts as nobody logged in; the name panel is left as it was.
    if (currentUser && currentUser->id != 0) StatusPanels[2]->setText(toQString(currentUser->userName));
}

int TMainForm::getRights(int userId) {
    // Stands in for the current user while nobody is logged in.
    static const vok::vcl::UserOrGroup nobody;
    return vok::vcl::getRights(plannerDatabaseName, currentUser ? *currentUser : nobody, userId);
}

void TMainForm::openUserWindows(int userId) {
    const int rights = getRights(userId);
    // Rights of 0 mean no access: a message, and no window opens.
    if (rights == 0) {
        seam().messageBox("Keine Rechte", "Fehler", MB_ICONERROR);
        return;
    }
    vok::vcl::UserOrGroup user;
    vok::vcl::getUserById(plannerDatabaseName, userId, user);
    // An id of 0 after the lookup means no such user was found.
    if (user.id == 0) return;
    std::set<UserWindowKind> open;
    // Records the kinds this user already has open, the first window of each kind counting once.
    // The appointments window comes to the front. userWindowsToCreate then gets the rights and
    // these kinds; a kind without a maker is skipped.
    for (QWidget* child : children.children()) {
        const int kind = kindOfTag(Tag(child));
        if (ownerOfTag(Tag(child)) != userId || !open.insert(static_cast<UserWindowKind>(kind)).second) continue;
        if (kind == wkAppointments) {
            children.bringToFront(child);
            child->setFocus();
        }
    }
    for (UserWindowKind kind : userWindowsToCreate(rights, open)) {
        auto maker = userWindowMakers.find(kind);
        if (maker != userWindowMakers.end()) children.add(maker->second(user, rights));
    }
}

void TMainForm::FileLoginClick() {
    // The previous user's windows close before the new login. If no one logs in, the program ends.
    children.closeAll();
    login();
    if (currentUser && currentUser->id != 0)
        openUserWindows(currentUser->id);
    else
        Application().Terminate();
}

void TMainForm::Kennwortndern1Click() {
    TChangePasswordForm& form = *forms().ChangePasswordForm;
    // The password is changed only when the dialog ends with OK.
    if (form.ShowModal() == mrOk)
        vok::vcl::changePassword(plannerDatabaseName, toSTRING(form.EditOldPassword->text()),
                                 toSTRING(form.EditNewPassword->text()));
}

void TMainForm::theTimerTimer() {
    // The timer stops and is restarted from the current time for the next full minute, so the
    // clock stays on minute boundaries whatever the first delay was.
    theTimer.stop();
    const Timestamp now = seam().now();
    theTimer.startForNextMinute(now);
    StatusPanels[3]->setText(toQString(clockText(now)));
}

void TMainForm::AppMinimize() {
    // The window goes to the tray only when the setup dialog's checkbox is ticked.
    if (forms().SetupDialog->CheckBoxInfoMinimize->isChecked()) trayIcon.hideInto(*this);
}

void TMainForm::AppWindowProc(TMessage& message) {
    if (message.Msg == WM_TRAYNOTIFY) {
        // A left or right click on the tray icon brings the window back. restoreInstance sends
        // this same message, so a second start raises the running instance.
        if (message.LParam == WM_LBUTTONUP || message.LParam == WM_RBUTTONUP) {
            trayIcon.Remove();
            show();
            Application().Restore();
            activateWindow();
            setFocus();
        }
    } else if (message.Msg == WM_ENDSESSION) {
        // The session ends: an import storing its file in one transaction (its progress window
        // lets the notice through) is given up first, so that nothing of it stays and the
        // recordings' ends are not written into it. Running recordings get their end, then the
        // database closes and the program goes at once; the open windows are not saved.
        if (theDatabase().InTransaction()) {
            try {
                theDatabase().Rollback();
            } catch (const Exception&) {
                // The connection is gone, and the transaction with it.
            }
        }
        endRecordings();
        database.close();
        // _Exit runs no destructors, so endRecordings is not repeated. main never reaches
        // saveOpenWindows.
        std::_Exit(0);
    }
}

// --- the start-up sequence's questions ---

void TMainForm::clearFailedMark() { Application().Tag = 0; }

void TMainForm::setDateFormats() { setPlannerDateFormats(); }

StartupSettings TMainForm::settings() { return readStartupSettings(); }

vok::STRING TMainForm::systemUserName() { return GetWindowsUserName(); }

vok::STRING TMainForm::tempDir() { return TempDir(); }

bool TMainForm::instanceRunning(const vok::STRING& title) {
    // Another instance is recognised by its application window class and title.
    return SingleInstance::find("TApplication", title.toStdString());
}

void TMainForm::restoreInstance(const vok::STRING& title) {
    SingleInstance::send("TApplication", title.toStdString(), TMessage{WM_TRAYNOTIFY, 0, WM_LBUTTONUP});
}

void TMainForm::setPrivateDir(const std::string& dir) {
    vok::makePrivateDirectory(dir);  // a failure is ignored: the backends keep nothing there
    Session().PrivateDir(dir);
}

void TMainForm::openDatabase(const std::string& alias, const std::optional<std::string>& netFileDir) {
    database.open(alias, netFileDir);
}

void TMainForm::closeDatabase() { database.close(); }

const vok::vcl::UserOrGroup* TMainForm::runLogin() {
    login();
    return currentUser;
}

void TMainForm::loggedIn(const vok::STRING& title, const vok::STRING& systemUser) {
    setWindowTitle(toQString(title));
    Application().Title(title);
    trayIcon.Tip(title, 127);
    StatusPanels[1]->setText(toQString(systemUser));
    // These hooks exist only after a successful login; the destructor removes them.
    Application().OnMinimize = [this] { AppMinimize(); };
    Application().WindowProc = [this](TMessage& m) { AppWindowProc(m); };
    // From here on, the end of the session reaches AppWindowProc instead of ending the program at
    // once as main set it up.
    SessionEnd::deliverToMainWindow();
}

void TMainForm::fail() {
    // Tag 1 makes main return before it restores windows and runs the message loop.
    Application().Tag = 1;
    Application().Terminate();
}

QWidget* makeActivityWindow(const vok::vcl::UserOrGroup& user, int rights) {
    PlannerForms& f = forms();
    // Each activity window shares the data module, the automatic-activity checkbox and the export
    // dialog from forms().
    auto* form = new TActivityForm(*f.theDataModule, *f.SetupDialog->AutoActivityCheckBox, *f.ExportActivitiesDialog);
    form->setUser(user.id, user.userName, rights);
    return form;
}
