#include "platform/app/GuiThread.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace guithread {
struct Call {
    std::function<void()> task;
    std::promise<void> done;
};
}  // namespace guithread

namespace {

using guithread::Call;

std::mutex lock;
bool refusing = false;
// Posted calls that have not run yet; whoever takes a call out of here answers its promise.
std::vector<std::shared_ptr<Call>> waiting;

void answer(Call& call) {
    try {
        call.task();
        call.done.set_value();
    } catch (...) {
        call.done.set_exception(std::current_exception());
    }
}

// Takes the call out of the waiting list; false when it has started or was released.
bool withdraw(const std::shared_ptr<Call>& call) {
    std::lock_guard guard(lock);
    auto it = std::find(waiting.begin(), waiting.end(), call);
    if (it == waiting.end()) return false;
    waiting.erase(it);
    return true;
}

void runPosted(const std::shared_ptr<Call>& call) {
    if (withdraw(call)) answer(*call);  // else released by shutdown or given up by its worker
}

}  // namespace

namespace guithread {

Posted post(std::function<void()> task) {
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    Posted posted{call->done.get_future(), call};
    QCoreApplication* app = QCoreApplication::instance();
    {
        std::lock_guard guard(lock);
        if (refusing || !app) {
            call->done.set_exception(std::make_exception_ptr(GuiThreadClosed()));
            return posted;
        }
        if (QThread::currentThread() != app->thread()) {
            waiting.push_back(call);
            QMetaObject::invokeMethod(
                app, [call] { runPosted(call); }, Qt::QueuedConnection);
            return posted;
        }
    }
    // Waiting for ourselves would never end: the GUI thread runs it at once.
    answer(*call);
    return posted;
}

void await(Posted& posted, int timeoutMs) {
    if (timeoutMs >= 0 && posted.done.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready &&
        withdraw(posted.call))
        throw vok::TimeoutException();
    posted.done.get();
}

void shutdown() {
    std::vector<std::shared_ptr<Call>> released;
    {
        std::lock_guard guard(lock);
        refusing = true;
        released.swap(waiting);
    }
    for (auto& call : released) call->done.set_exception(std::make_exception_ptr(GuiThreadClosed()));
}

bool closed() {
    std::lock_guard guard(lock);
    return refusing;
}

void reopen() {
    std::lock_guard guard(lock);
    refusing = false;
}

}  // namespace guithread
