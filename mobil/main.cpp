// The mobile time recorder: one window recording worked time against the planner's tasks.
#include <QApplication>
#include <exception>

#include "mobil/Mobilefrm.h"
#include "platform/app/QtTranslations.h"
#include "platform/app/TApplication.h"
#include "platform/system/SessionEnd.h"

int main(int argc, char** argv) {
    SessionEnd::endAtOnceFromStart();
    QApplication qtApplication(argc, argv);
    QtTranslations qtTexts;
    TApplication application;
    application.Title("Mobile Zeiterfassung");
    // The start reads the settings and the task list and may stop at a message; until the
    // window is up the end of the session ends the recorder at once.
    SessionEnd sessionEnd(SessionEnd::EndAtOnce);
    try {
        TMobileForm form;
        application.MainForm(&form);
        form.show();
        SessionEnd::deliverToMainWindow();
        application.Run();
    } catch (...) {
        application.ShowException(std::current_exception());
        return 1;
    }
    return 0;
}
