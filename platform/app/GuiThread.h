#pragma once
// Running a function on the GUI thread from a worker and waiting for its result. The worker
// waits at most the time-out; once the application starts to shut down, calls that wait are
// released and new calls fail at once, so no worker hangs on a GUI thread that is gone.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

#include "vok/exceptions.h"

// Raised to the calling worker when the GUI thread no longer takes calls.
class GuiThreadClosed : public std::runtime_error {
public:
    GuiThreadClosed() : std::runtime_error("The application is shutting down") {}
};

namespace guithread {

struct Call;

// A call handed to the GUI thread.
struct Posted {
    std::future<void> done;
    std::shared_ptr<Call> call;
};

// Posts task to the GUI thread; on the GUI thread itself it runs at once. The future carries
// the task's result or exception; a GuiThreadClosed when the call was refused or dropped.
Posted post(std::function<void()> task);

// Waits for a posted call. When timeoutMs (-1: no limit) passes before the GUI thread has
// started it, the call is withdrawn, never runs (its task may refer to the waiting worker's
// stack), and vok::TimeoutException is raised; a call already running is waited for.
// Otherwise gives the call's own outcome.
void await(Posted& posted, int timeoutMs);

// Refuses every further call and releases calls that have not run yet. Called when the
// application is about to quit; also usable by the programs on their way out.
void shutdown();
bool closed();
// Takes calls again (a new QApplication in tests).
void reopen();

}  // namespace guithread

// Runs fn on the GUI thread and gives its result; raises vok::TimeoutException when the GUI
// thread did not take the call within timeoutMs (-1: no limit), GuiThreadClosed at shutdown,
// or whatever fn raised.
template <class R>
R callOnGuiThread(std::function<R()> fn, int timeoutMs) {
    std::optional<R> result;
    guithread::Posted posted = guithread::post([&] { result.emplace(fn()); });
    guithread::await(posted, timeoutMs);
    return std::move(*result);
}

inline void callOnGuiThread(std::function<void()> fn, int timeoutMs) {
    guithread::Posted posted = guithread::post(std::move(fn));
    guithread::await(posted, timeoutMs);
}
