#include "planner/core/MinuteTimer.h"

#include "planner/core/ActivityTimes.h"
#include "planner/core/StatusClock.h"
#include "platform/app/ProgressWindow.h"
#include "platform/app/TApplication.h"
#include "platform/db/Exception.h"
#include "platform/db/Reconnect.h"

namespace {

// How long a tick waits for long work to end before it looks again, in milliseconds.
constexpr int tickDelayDuringWork = 1000;
// How often a tick that could not reach the server looks whether the connection is back.
constexpr int reconnectLookInterval = 250;

}  // namespace

MinuteTimer::MinuteTimer(QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer);
    watch_.setInterval(reconnectLookInterval);
}

void MinuteTimer::onTick(QObject* context, std::function<void()> work) {
    connect(this, &QTimer::timeout, context, [this, work] {
        // Long work with a progress window lets the window events through; a tick waits for it.
        if (ProgressWindow::running()) {
            start(tickDelayDuringWork);
            return;
        }
        tick(work);
    });
    // The connection is back: the work that could not reach the server runs now, at the seam's
    // present time, rather than at the next tick.
    connect(&watch_, &QTimer::timeout, context, [this, work = std::move(work)] {
        if (!reconnected_ || !reconnected_->load() || ProgressWindow::running()) return;
        watch_.stop();
        due_.reset();
        tick(work);
    });
}

void MinuteTimer::tick(const std::function<void()>& work) {
    const BackgroundWork background;
    watch_.stop();
    reconnected_.reset();
    guarded([&] {
        try {
            work();
        } catch (const EConnectionLost& e) {
            reconnected_ = e.reconnected;
            throw;
        }
    });
    // Watched from when the box about the outage, if any, has gone.
    if (reconnected_) watch_.start();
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
