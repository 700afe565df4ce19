// A planner process a test starts and drives: it shows the appointment list of one user on the
// team database of $VOK_ALIASES (alias ORVELLA), as the planner does, on a clock that the test
// moves. Lines on standard input:
//   tick Y M D h m s   the clock is set there and the list's minute check ticks at once
//   quit               the program ends
// Lines on standard output: "ready" once the list is shown, "ticked" after each tick of the
// check the test asked for, "ran <command line>" for each command started, "box <text>" for each message box
// (answered with OK; one about a passing state stays open until it is over, then "box closed").
// Usage: planner_process USER RECONNECT-INTERVAL-MS Y M D h m s
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "planner/appointments/Alarmdlg.h"
#include "planner/appointments/Editdatedlg.h"
#include "planner/appointments/Orvellafrm.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/app/QtSeam.h"
#include "platform/app/TApplication.h"
#include "platform/db/PgConnection.h"
#include "platform/db/TDatabase.h"

namespace {

void say(const std::string& line) {
    std::string flat = line;
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    std::printf("%s\n", flat.c_str());
    std::fflush(stdout);
}

Timestamp readTime(std::istream& in) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    in >> y >> mo >> d >> h >> mi >> s;
    return Timestamp{y, mo, d, h, mi, s, 0};
}

// The desktop's answers as the test reads them, on the test's clock.
class DrivenSeam : public QtSeam {
public:
    explicit DrivenSeam(Timestamp now) : now_(now) {}
    void setNow(const Timestamp& now) { now_ = now; }

    int messageBox(const std::string& text, const std::string&, unsigned) override {
        say("box " + text);
        return IDOK;
    }
    int passingStateBox(const std::string& text, const std::string&, unsigned,
                        const std::function<bool()>& over) override {
        say("box " + text);
        QEventLoop open;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &open, [&] {
            if (over()) open.quit();
        });
        look.start(50);
        open.exec();
        say("box closed");
        return IDOK;
    }
    TModalResult showModal(QDialog& dialog) override {
        say("box " + dialog.windowTitle().toStdString());
        return mrCancel;
    }
    bool startCommand(const std::string& commandLine) override {
        say("ran " + commandLine);
        return true;
    }
    vok::Timestamp now() override { return now_; }

private:
    Timestamp now_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s USER RECONNECT-INTERVAL-MS Y M D h m s\n", argv[0]);
        return 2;
    }
    const int user = std::atoi(argv[1]);
    std::istringstream start(std::string(argv[3]) + " " + argv[4] + " " + argv[5] + " " + argv[6] + " " + argv[7] +
                             " " + argv[8]);
    QApplication app(argc, argv);
    TApplication application;
    DrivenSeam driven(readTime(start));
    const SeamOverride seamOverride(driven);
    setPlannerDateFormats();
    TDatabase db;
    db.DatabaseName(plannerDatabaseName);
    db.AliasName("ORVELLA");
    db.LoginPrompt(false);
    db.Open();
    dynamic_cast<PgConnection&>(db.connection())
        .backgroundReconnectInterval(std::chrono::milliseconds(std::atoi(argv[2])));
    TEditDateDialog editDialog;
    TAlarmDialog alarmDialog;
    TOrvellaForm list(editDialog, alarmDialog);
    list.setUser(user, ("user" + std::to_string(user)).c_str(), -1);
    list.show();
    // Connected after the list's own handler: said once the check the test asked for is done.
    bool asked = false;
    QObject::connect(&list.theTimer, &QTimer::timeout, [&asked] {
        if (std::exchange(asked, false)) say("ticked");
    });

    std::string pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return QCoreApplication::quit();
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::istringstream line(pending.substr(0, end));
            std::string word;
            line >> word;
            if (word == "quit") return QCoreApplication::quit();
            if (word == "tick") {
                driven.setNow(readTime(line));
                asked = true;
                list.theTimer.start(0);
            }
        }
    });
    say("ready");
    return app.exec();
}
