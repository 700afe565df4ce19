#pragma once
// A timer for work done at full minutes of the seam's clock. It runs precisely (Qt's coarse
// timers may fire up to 5 % early, a third of a second before a full minute), and a tick that
// still comes before the minute it was armed for is not let through: the timer waits the rest.
// Work that could not reach the database server runs again as soon as the connection is made
// again, not a minute later: what fell due at that tick is not left to the next one.
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/db/Timestamp.h"

class MinuteTimer : public QTimer {
public:
    explicit MinuteTimer(QObject* parent = nullptr);

    // Runs work at every tick, in the context's lifetime, as background work: while the
    // database server cannot be reached, a tick does not wait for it (Reconnect.h); once the
    // connection is made again the work runs at once. Whatever the work throws is shown. While
    // a progress window is open the tick waits for it to close. Once per timer.
    void onTick(QObject* context, std::function<void()> work);
    // Starts once more, for the next full minute after now.
    void startForNextMinute(const Timestamp& now);
    // Whether a tick at now comes before the minute the timer was armed for; it is then armed
    // again for the time left. A timer started any other way is never early.
    bool early(const Timestamp& now);

private:
    // Runs the work as a tick; the connection it could not reach is then awaited.
    void tick(const std::function<void()>& work);

    std::optional<Timestamp> due_;
    // Raised once the connection the last tick could not reach is made again; looked at by
    // the watch while it runs.
    std::shared_ptr<const std::atomic<bool>> reconnected_;
    QTimer watch_;
};
