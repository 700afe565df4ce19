#pragma once
// The check an appointment list runs at every full minute for its user: each row whose alarm
// is due is presented (the user confirms, snoozes or cancels it), and each row whose command
// is due has its command line started once and cleared. No window is needed here: the caller
// supplies how an alarm is presented.
#include <functional>
#include <optional>
#include <string>

#include "planner/core/OrvellaTime.h"
#include "platform/app/Messages.h"

class TQuery;

// What the alarm dialog shows and what the user answers: caption and text (UTF-8) going in,
// the snooze amount and unit (an AlarmUnit) both ways.
struct AlarmPrompt {
    std::string caption, text;
    std::string amount;
    int unit = auMinutes;
};

// The prompt for a row: the title as caption; the start ("31.12.2024 09:30:00", the date alone
// at midnight), ":\r\n" and the description as text; the snooze preset by how far off the
// start is. A start that has come is overdue: no amount, and "Überfällig: " before both texts.
AlarmPrompt alarmPrompt(const std::string& title, const Timestamp& start, const std::string& description,
                        const Timestamp& now);
// The leading decimal integer of a text, 0 when it has none.
int leadingInteger(const std::string& text);
// The new alarm time after the dialog: now + amount units when confirmed with a positive
// amount, else none (the alarm is cleared). None as well when the sum would leave the
// planner's dates (see snoozeLeavesRange).
std::optional<Timestamp> snoozedAlarm(TModalResult result, const std::string& amount, int unit, const Timestamp& now);
// True when the dialog asks for a snooze that would put the alarm outside the planner's dates:
// the check then says so and asks again.
bool snoozeLeavesRange(TModalResult result, const std::string& amount, int unit, const Timestamp& now);

// The due-rows query: the user's rows with an alarm or a command that is due, live so that the
// check can write them back.
void prepareDueRowsQuery(TQuery& query, const std::string& databaseName);

// Presents one alarm and gives the dialog's result; the prompt's amount and unit come back
// as the user left them.
using AlarmPresenter = std::function<TModalResult(AlarmPrompt& prompt)>;

// Runs one check over the rows of userId due at the seam's present time; true when an alarm
// was presented. Several planners of the user may check at once: an alarm another one has
// answered meanwhile is not presented, an answer to a row changed meanwhile is dropped, and a
// command starts (through the seam) only after this planner's write has claimed its row. On
// failure the query is closed and the error passed on.
bool checkDueRows(TQuery& dueRows, int userId, const AlarmPresenter& present);
