/*
 * Shows the user's due alarms and starts due commands, claiming each row so that only one planner
 * acts on it. prepareDueRowsQuery sets up the live query. checkDueRows binds its parameters and
 * walks the due rows, asking the presenter about each alarm that is still as read. It then writes
 * the snoozed or cleared alarm together with the cleared command, and runs the command only when
 * that write went through. alarmPrompt and presetSnooze build the prompt; leadingInteger,
 * snoozeAmount and snoozedAlarm turn the answer into the next alarm time.
 */
#include "planner/appointments/AlarmCheck.h"

#include <cctype>
#include <climits>

#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/StoredPlannerDate.h"
#include "platform/app/Seam.h"
#include "platform/db/Exception.h"
#include "platform/db/TQuery.h"

namespace {

// The snooze the prompt starts with, by how far off the start is.
void presetSnooze(AlarmPrompt& prompt, double days) {
    // Weeks, days and hours start at 1. Below an hour the amount is the largest of 45, 30, 15, 10
    // or 5 minutes that is strictly less than the time left, else 1 minute while any time is left:
    // 20 minutes gives 15, 30 seconds gives 1, and a start already past gives none.
    int amount = 1;
    if (days > 7) {
        prompt.unit = auWeeks;
    } else if (days > 1) {
        prompt.unit = auDays;
    } else if (days > 1.0 / 24) {
        prompt.unit = auHours;
    } else {
        prompt.unit = auMinutes;
        const double minutes = days * 24 * 60;
        amount = 0;
        for (int step : {45, 30, 15, 10, 5, 1}) {
            if (minutes > (step == 1 ? 0 : step)) {
                amount = step;
                break;
            }
        }
    }
    // No amount when the start has come: the user chooses one.
    prompt.amount = amount > 0 ? std::to_string(amount) : std::string();
}

}  // namespace

AlarmPrompt alarmPrompt(const std::string& title, const Timestamp& start, const std::string& description,
                        const Timestamp& now) {
    AlarmPrompt prompt;
    prompt.caption = title;
    prompt.text = formatDateAndTime(start, Midnight::toTheMillisecond) + ":\r\n" + description;
    // days is negative once the start has passed; at 0 or below, the prompt is marked overdue.
    const double days = daysBetween(now, start);
    presetSnooze(prompt, days);
    if (days <= 0) {
        prompt.caption = "Überfällig: " + prompt.caption;
        prompt.text = "Überfällig: " + prompt.text;
    }
    return prompt;
}

// Skips leading whitespace, reads an optional sign and then digits up to the first other
// character, capping the size at INT_MAX: " 12x" gives 12, "-3" gives -3, and text without digits
// gives 0.
int leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

namespace {

// The snooze's amount when the dialog asks for one; nothing when it clears the alarm.
std::optional<int> snoozeAmount(TModalResult result, const std::string& amount, int unit) {
    const int n = leadingInteger(amount);
    // A cancelled dialog, an amount of 0 or below, or a unit outside minutes to weeks clears the
    // alarm.
    if (result != mrOk || n <= 0 || unit < auMinutes || unit > auWeeks) return std::nullopt;
    return n;
}

}  // namespace

std::optional<Timestamp> snoozedAlarm(TModalResult result, const std::string& amount, int unit, const Timestamp& now) {
    const auto n = snoozeAmount(result, amount, unit);
    if (!n) return std::nullopt;
    // The unit indexes minutesPerUnit only after snoozeAmount has checked it.
    return movedPlannerDate(now, *n, minutesPerUnit[unit]);
}

// True only for a valid snooze whose moved time movedPlannerDate rejects; checkDueRows then shows
// the range message and asks again.
bool snoozeLeavesRange(TModalResult result, const std::string& amount, int unit, const Timestamp& now) {
    return snoozeAmount(result, amount, unit) && !snoozedAlarm(result, amount, unit, now);
}

// A live query of the user's rows whose alarm is due by theDate or whose command's start has come;
// checkDueRows binds both parameters.
void prepareDueRowsQuery(TQuery& query, const std::string& databaseName) {
    query.DatabaseName(databaseName);
    query.RequestLive(true);
    query.SQL().Clear();
    query.SQL().Add("select * from ORVELLA");
    query.SQL().Add("where USERID = :theUser and");
    query.SQL().Add("((ALARMDATE is not null and ALARMDATE <= :theDate) or");
    query.SQL().Add("(COMMAND is not null and STARTDATE <= :theDate))");
}

namespace {

// Whether the row's alarm is still the one read: another planner of the user may have
// answered it meanwhile.
bool alarmStillDue(TQuery& alarmOf, int id, const FieldValue& alarm) {
    // Reads the alarm afresh by id; a missing row or a different value means the alarm was
    // answered meanwhile.
    alarmOf.ParamByName("theID").AsInteger(id);
    alarmOf.Open();
    const bool due = !alarmOf.Eof() && alarmOf.Fields(0).Value() == alarm;
    alarmOf.Close();
    return due;
}

// Writes the row as the check changed it, provided nobody changed it since it was read: the
// one planner whose write goes through has claimed the row (false for the others).
bool claim(TQuery& dueRows) {
    try {
        dueRows.Post();
        return true;
    } catch (const ERecordChanged&) {
        dueRows.Cancel();
        return false;
    }
}

}  // namespace

// Returns whether any alarm was presented.
bool checkDueRows(TQuery& dueRows, int userId, const AlarmPresenter& present) {
    const Timestamp now = seam().now();
    dueRows.ParamByName("theUser").AsInteger(userId);
    dueRows.ParamByName("theDate").AsTimestamp(now);
    TQuery alarmOf;
    alarmOf.DatabaseName(dueRows.DatabaseName());
    alarmOf.SQL().Add("select ALARMDATE from ORVELLA where ID = :theID");
    bool alarmShown = false;
    try {
        dueRows.Open();
        for (; !dueRows.Eof(); dueRows.Next()) {
            bool run = true;
            TField& alarm = dueRows.FieldByName("ALARMDATE");
            if (!alarm.IsNull()) {
                // A row whose alarm changed after the query read it is skipped entirely, its
                // command included.
                if (!alarmStillDue(alarmOf, dueRows.FieldByName("ID").AsInteger(), alarm.Value())) continue;
                AlarmPrompt prompt = alarmPrompt(dueRows.FieldByName("TITLE").AsUtf8(),
                                                 storedPlannerDate(dueRows.FieldByName("STARTDATE")),
                                                 dueRows.FieldByName("DESCRIPTION").AsUtf8(), now);
                TModalResult result = present(prompt);
                // The amount and unit are read from the prompt after each presentation, and the
                // range is checked against a fresh now.
                while (snoozeLeavesRange(result, prompt.amount, prompt.unit, seam().now())) {
                    seam().messageBox(plannerDateRangeMessage, "Fehler", MB_ICONERROR);
                    result = present(prompt);
                }
                alarmShown = true;
                // Only an OK answer lets the row's command run; a row without an alarm keeps run
                // true.
                run = result == mrOk;
                dueRows.Edit();
                // A valid snooze moves the alarm; any other answer clears it and its ALARMBEFORE.
                if (auto next = snoozedAlarm(result, prompt.amount, prompt.unit, seam().now())) {
                    alarm.AsTimestamp(*next);
                } else {
                    alarm.Clear();
                    dueRows.FieldByName("ALARMBEFORE").Clear();
                }
            }
            TField& command = dueRows.FieldByName("COMMAND");
            const std::string commandLine = command.IsNull() ? std::string() : command.AsUtf8();
            // The command is cleared in the same write as the alarm, so that it runs once.
            if (!command.IsNull()) {
                dueRows.Edit();
                command.Clear();
            }
            // A row another planner answered or ran meanwhile keeps that planner's outcome.
            if (!claim(dueRows)) continue;
            // A command line that cannot be started is dropped all the same.
            if (run && !commandLine.empty()) seam().startCommand(commandLine);
        }
    } catch (...) {
        // On any error, an open edit is dropped and the query is closed before the error is passed
        // on.
        if (dueRows.State() == dsEdit) dueRows.Cancel();
        dueRows.Close();
        throw;
    }
    dueRows.Close();
    return alarmShown;
}
