#pragma once
// A window that shows how far long work on the GUI thread is and offers to cancel it. Each
// step lets the waiting window events be handled, so the program's windows keep painting (and
// the end of the session is heard); it is modal to the whole application, so nothing else can be
// started meanwhile, and the program's timed work waits while one is open (running()). It shows
// itself only when the work lasts.
#include <QString>
#include <cstdint>
#include <memory>

class QProgressDialog;
class QWidget;

class ProgressWindow {
public:
    // How many steps pass between two looks at the window events.
    static constexpr int stepsPerLook = 256;

    ProgressWindow(const QString& text, QWidget* parent);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    // done of total; false once the user pressed "Abbrechen". The first step and every
    // stepsPerLook-th handle the waiting events.
    bool step(std::int64_t done, std::int64_t total);

    // Whether a progress window is open: timed work (alarm checks, auto-saves) waits till it
    // closes, so that none of it runs in the middle of the work it shows.
    static bool running() { return open_ > 0; }

private:
    std::unique_ptr<QProgressDialog> dialog_;
    int steps_ = 0;
    static inline int open_ = 0;
};
