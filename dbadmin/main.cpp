// The administration program's entry: makes its forms, shows the window (which probes the
// databases and offers the actions) and runs the message loop.
#include <QApplication>

#include "dbadmin/AdminForms.h"
#include "platform/app/TApplication.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    guarded([&application] {
        application.Title("Orvellar DB Management");
        AdminForms made(QCoreApplication::arguments());
        TOrvellarDbManagementForm& main = *made.MainForm;
        application.MainForm(&main);
        main.show();
        // A database that cannot be probed is reported; the window stays for what it can do.
        guarded([&main] { main.FormShow(); });
        application.Run();
    });
    return 0;
}
