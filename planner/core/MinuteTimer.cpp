#include "planner/core/MinuteTimer.h"

#include "planner/core/ActivityTimes.h"
#include "planner/core/StatusClock.h"
#include "platform/app/TApplication.h"
#include "platform/db/Reconnect.h"

MinuteTimer::MinuteTimer(QObject* parent) : QTimer(parent) { setTimerType(Qt::PreciseTimer); }

void MinuteTimer::onTick(QObject* context, std::function<void()> work) {
    connect(this, &QTimer::timeout, context, [work = std::move(work)] {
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
