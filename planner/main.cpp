// The planner's program entry: makes the application-wide forms, runs the start-up sequence
// as the main window is shown, reopens the windows of the last session, runs the message loop
// and keeps the open windows for the next start.
#include <QApplication>

#include "planner/OpenWindows.h"
#include "planner/PlannerForms.h"
#include "platform/app/TApplication.h"
#include "platform/system/SessionEnd.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    SessionEnd sessionEnd;
    guarded([&application] {
        application.Title("Morvanta");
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
