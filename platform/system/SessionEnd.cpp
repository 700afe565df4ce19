/*
 * Turns SIGTERM, SIGHUP and the session manager's commit request into a WM_ENDSESSION message
 * posted to the application, or ends the process at once. The signal handler only writes a byte to
 * a non-blocking pipe, and a QSocketNotifier on the read end calls drain on the event loop, which
 * posts the message. State shared with the handler sits in lock-free atomics, and at most one
 * SessionEnd may exist at a time.
 */
#include "platform/system/SessionEnd.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <stdexcept>

#include "platform/app/Messages.h"
#include "platform/app/TApplication.h"

namespace {

std::atomic<int> writeEnd{-1};
std::atomic<bool> endAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read in a signal handler");
struct sigaction previousTerm {
}, previousHup{};

void onSignal(int) {
    // With no watcher, or in end-at-once mode, the handler exits without running destructors.
    if (endAtOnce.load() || writeEnd.load() < 0) ::_exit(0);
    int saved = errno;
    char byte = 1;
    // A full pipe already holds a pending notice.
    [[maybe_unused]] ssize_t n = ::write(writeEnd.load(), &byte, 1);
    // Restoring errno lets the interrupted code see its own value.
    errno = saved;
}

void postEndSession() {
    if (endAtOnce.load()) std::_Exit(0);
    guarded([] { Application().PostMessage(WM_ENDSESSION, 1, 0); });
}

void installHandler(struct sigaction* previousTermination, struct sigaction* previousHangUp) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, previousTermination);
    ::sigaction(SIGHUP, &action, previousHangUp);
}

}  // namespace

void SessionEnd::endAtOnceFromStart() {
    endAtOnce.store(true);
    installHandler(nullptr, nullptr);
}

SessionEnd::SessionEnd(Mode mode) {
    // writeEnd is set for as long as a watcher lives, so a second watcher throws.
    if (writeEnd.load() >= 0) throw std::logic_error("Only one session-end watcher at a time");
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("Cannot create the session-end pipe");
    // The pipe exists before a handler may write to it.
    writeEnd.store(pipe_[1]);
    endAtOnce.store(mode == EndAtOnce);
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    // Using the notifier as context disconnects these slots when it is destroyed.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    installHandler(&previousTerm, &previousHup);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, notifier_.get(),
                         [](QSessionManager&) { postEndSession(); });
}

// From here on, signals become messages instead of exits.
void SessionEnd::deliverToMainWindow() { endAtOnce.store(false); }

SessionEnd::~SessionEnd() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    // A handler installed at the start of main ends the process from here on.
    writeEnd.store(-1);
    endAtOnce.store(false);
    notifier_.reset();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SessionEnd::drain() {
    char buffer[64];
    bool any = false;
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) any = true;
    // Several signals that arrive before the read post only one message.
    if (any) postEndSession();
}
