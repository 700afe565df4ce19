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

int writeEnd = -1;
std::atomic<bool> endAtOnce{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
struct sigaction previousTerm {}, previousHup {};

void onSignal(int) {
    if (endAtOnce.load()) ::_exit(0);
    int saved = errno;
    char byte = 1;
    // A full pipe already holds a pending notice.
    [[maybe_unused]] ssize_t n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

void postEndSession() {
    if (endAtOnce.load()) std::_Exit(0);
    guarded([] { Application().PostMessage(WM_ENDSESSION, 1, 0); });
}

}  // namespace

SessionEnd::SessionEnd(Mode mode) {
    if (writeEnd >= 0) throw std::logic_error("Only one session-end watcher at a time");
    endAtOnce.store(mode == EndAtOnce);
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("Cannot create the session-end pipe");
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGHUP, &action, &previousHup);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, notifier_.get(),
                         [](QSessionManager&) { postEndSession(); });
}

void SessionEnd::deliverToMainWindow() { endAtOnce.store(false); }

SessionEnd::~SessionEnd() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    endAtOnce.store(false);
    notifier_.reset();
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SessionEnd::drain() {
    char buffer[64];
    bool any = false;
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) any = true;
    if (any) postEndSession();
}
