#pragma once
// A timer for work done at full minutes of the seam's clock. It runs precisely (Qt's coarse
// timers may fire up to 5 % early, a third of a second before a full minute), and a tick that
// still comes before the minute it was armed for is not let through: the timer waits the rest.
#include <QTimer>
#include <optional>

#include "platform/db/Timestamp.h"

class MinuteTimer : public QTimer {
public:
    explicit MinuteTimer(QObject* parent = nullptr);

    // Starts once more, for the next full minute after now.
    void startForNextMinute(const Timestamp& now);
    // Whether a tick at now comes before the minute the timer was armed for; it is then armed
    // again for the time left. A timer started any other way is never early.
    bool early(const Timestamp& now);

private:
    std::optional<Timestamp> due_;
};
