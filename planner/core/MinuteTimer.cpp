#include "planner/core/MinuteTimer.h"

#include "planner/core/ActivityTimes.h"
#include "planner/core/StatusClock.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/TApplication.h"
#include "platform/db/Reconnect.h"

namespace {

// How long a tick waits for long work to end before it looks again, in milliseconds.
constexpr int tickDelayDuringWork = 1000;

}  // namespace

MinuteTimer::MinuteTimer(QObject* parent) : QTimer(parent) { setTimerType(Qt::PreciseTimer); }

void MinuteTimer::onTick(QObject* context, std::function<void()> work) {
    connect(this, &QTimer::timeout, context, [this, work = std::move(work)] {
        // Long work with a progress window lets the window events through; a tick waits for it.
        if (ProgressWindow::running()) {
            start(tickDelayDuringWork);
            return;
        }
        const BackgroundWork tick;
        guarded(work);
    });
}

void MinuteTimer::startForNextMinute(const Timestamp& now) {
    const int interval = clockInterval(now);
    due_ = timestampOfMilliseconds(millisecondsOf(now) + interval);
    start(interval);
}

bool MinuteTimer::early(const Timestamp& now) {
    // Once let through, the minute is done with.
    if (!due_ || now >= *due_) {
        due_.reset();
        return false;
    }
    start(static_cast<int>(millisecondsOf(*due_) - millisecondsOf(now)));
    return true;
}
