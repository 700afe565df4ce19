#pragma once
// The end of the desktop session reaches the main window as WM_ENDSESSION on the GUI thread:
// from SIGTERM or SIGHUP (through a self-pipe, as a signal handler may do nothing else) and
// from the session manager's request to save the session.
//
// A program whose start-up can wait (for the user at a dialog, for a database) asks for
// EndAtOnce: until its main window takes over the notices, a notice ends the process at once
// with exit code 0, from the signal handler itself, so that no wait delays it. The start-up
// writes nothing that an abrupt end could leave half done: a new database is made in one
// transaction, and settings are only read.
#include <memory>

class QSocketNotifier;

class SessionEnd {
public:
    enum Mode { Deliver, EndAtOnce };
    // The first line of a program's main: from here until a watcher is made, and again after
    // it is gone, SIGTERM and SIGHUP end the process at once with exit code 0. Nothing has been
    // written before the watcher exists, and nothing is left to write after it.
    static void endAtOnceFromStart();
    // Installs the handlers; one object at a time. Posts to the application object.
    explicit SessionEnd(Mode mode = Deliver);
    // From now on notices reach the main window (after an EndAtOnce start-up).
    static void deliverToMainWindow();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    // Restores the previous handlers.
    ~SessionEnd();

private:
    void drain();
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};
