#pragma once
// Running a function on the GUI thread from a worker and waiting for its result. The worker
// waits at most the time-out; once the application starts to shut down, calls that wait are
// released and new calls fail at once, so no worker hangs on a GUI thread that is gone.
#include <chrono>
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

// Posts task to the GUI thread; on the GUI thread itself it runs at once. The future carries
// the task's result or exception; a GuiThreadClosed when the call was refused or dropped.
std::future<void> post(std::function<void()> task);

// Refuses every further call and releases calls that have not run yet. Called when the
// application is about to quit; also usable by the programs on their way out.
void shutdown();
bool closed();
// Takes calls again (a new QApplication in tests).
void reopen();

// Waits for a posted call: vok::TimeoutException after timeoutMs (-1: no limit), else the
// call's own outcome.
inline void await(std::future<void>& done, int timeoutMs) {
    if (timeoutMs >= 0 && done.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        throw vok::TimeoutException();
    done.get();
}

}  // namespace guithread

// Runs fn on the GUI thread and gives its result; raises vok::TimeoutException after timeoutMs
// (-1: no limit), GuiThreadClosed at shutdown, or whatever fn raised.
template <class R>
R callOnGuiThread(std::function<R()> fn, int timeoutMs) {
    auto result = std::make_shared<std::optional<R>>();
    std::future<void> done = guithread::post([fn = std::move(fn), result] { result->emplace(fn()); });
    guithread::await(done, timeoutMs);
    return std::move(**result);
}

inline void callOnGuiThread(std::function<void()> fn, int timeoutMs) {
    std::future<void> done = guithread::post(std::move(fn));
    guithread::await(done, timeoutMs);
}
