// The mobile time recorder: one window recording worked time against the planner's tasks.
#include <QApplication>
#include <exception>

#include "mobil/Mobilefrm.h"
#include "platform/app/QtTranslations.h"
#include "platform/app/TApplication.h"
#include "platform/system/SessionEnd.h"

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    QtTranslations qtTexts;
    TApplication application;
    application.Title("Mobile Zeiterfassung");
    SessionEnd sessionEnd;
    try {
        TMobileForm form;
        application.MainForm(&form);
        form.show();
        application.Run();
    } catch (...) {
        application.ShowException(std::current_exception());
        return 1;
    }
    return 0;
}
