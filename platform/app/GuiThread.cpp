#include "platform/app/GuiThread.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Call {
    std::function<void()> task;
    std::promise<void> done;
};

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

void runPosted(const std::shared_ptr<Call>& call) {
    {
        std::lock_guard guard(lock);
        auto it = std::find(waiting.begin(), waiting.end(), call);
        if (it == waiting.end()) return;  // released by shutdown
        waiting.erase(it);
    }
    answer(*call);
}

std::future<void> refused() {
    std::promise<void> p;
    p.set_exception(std::make_exception_ptr(GuiThreadClosed()));
    return p.get_future();
}

}  // namespace

namespace guithread {

std::future<void> post(std::function<void()> task) {
    auto call = std::make_shared<Call>();
    call->task = std::move(task);
    std::future<void> result = call->done.get_future();
    QCoreApplication* app = QCoreApplication::instance();
    {
        std::lock_guard guard(lock);
        if (refusing || !app) return refused();
        if (QThread::currentThread() != app->thread()) {
            waiting.push_back(call);
            QMetaObject::invokeMethod(app, [call] { runPosted(call); }, Qt::QueuedConnection);
            return result;
        }
    }
    // Waiting for ourselves would never end: the GUI thread runs it at once.
    answer(*call);
    return result;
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
