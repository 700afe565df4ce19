// The planner's program entry: makes the application-wide forms, runs the start-up sequence
// as the main window is shown, reopens the windows of the last session, runs the message loop
// and keeps the open windows for the next start.
#include <QApplication>

#include "planner/mainwindow/PlannerForms.h"
#include "planner/startup/OpenWindows.h"
#include "platform/app/QtTranslations.h"
#include "platform/app/TApplication.h"
#include "platform/db/Aliases.h"
#include "platform/system/SessionEnd.h"
#include "vok/holidays.h"
#include "vok/privateDirectory.h"

int main(int argc, char* argv[]) {
    SessionEnd::endAtOnceFromStart();
    QApplication qtApplication(argc, argv);
    QtTranslations qtTexts;
    TApplication application;
    // Until the main window is up, the end of the session ends the planner at once.
    SessionEnd sessionEnd(SessionEnd::EndAtOnce);
    guarded([&application] {
        application.Title("Morvanta");
        // The holiday table comes from the user's data folder (made there on first use), not
        // from whatever folder the planner was started in.
        vok::makePrivateDirectory(userDataDirectory());
        vok::loadHolidays(vok::STRING::fromUtf8(userDataDirectory() + "/" + vok::defaultHolidayFileName));
        PlannerForms made;
        TMainForm& main = *made.MainForm;
        main.show();
        main.FormShow();
        if (application.Tag != 0 || !main.theDatabase().Connected()) return;
        restoreOpenWindows(main.children, main.loggedInUser()->id, [&main](int id) { main.openUserWindows(id); });
        application.Run();
        saveOpenWindows(main.children);
    });
    return 0;
}
