#pragma once
// The end of the desktop session reaches the main window as WM_ENDSESSION on the GUI thread:
// from SIGTERM or SIGHUP (through a self-pipe, as a signal handler may do nothing else) and
// from the session manager's request to save the session.
#include <memory>

class QSocketNotifier;

class SessionEnd {
public:
    // Installs the handlers; one object at a time. Posts to the application object.
    SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
    // Restores the previous handlers.
    ~SessionEnd();

private:
    void drain();
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};
