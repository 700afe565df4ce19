#include "planner/OrganiserDbf.h"

#include <algorithm>
#include <cmath>

#include "planner/OrvellaTime.h"
#include "platform/db/TDataSet.h"

namespace {

// A no-time value in the ENDE and ALARM fields.
constexpr double noTime = -1;
// Beyond this a time field holds no time of any day.
constexpr double largestTime = 1e7;

// hour × 100 + minute as whole minutes after midnight (the hundreds are hours, whatever the
// remainder); nothing for a value that is no time at all.
std::optional<int> hundredsValue(double value) {
    if (!std::isfinite(value) || std::fabs(value) > largestTime) return std::nullopt;
    return static_cast<int>(value);
}

Timestamp at(const Timestamp& day, int hundreds) { return addMinutes(day, (hundreds / 100) * 60 + hundreds % 100); }

std::string windowsText(TDataSet& source, const char* field) { return source.FieldByName(field).AsString().c_str(); }

}  // namespace

const std::vector<DbfField>& organiserFields() {
    static const std::vector<DbfField> fields = {
        {"DATUM", 'D', 8, 0}, {"ANFANG", 'N', 20, 4}, {"ENDE", 'N', 20, 4}, {"ALARM", 'N', 20, 4}, {"TEXT", 'C', 128, 0}};
    return fields;
}

OrganiserExport writeOrganiserDbf(TDataSet& source, int lastId, const Timestamp& today) {
    DbfWriter table(organiserFields(), today);
    for (source.First(); !source.Eof(); source.Next()) {
        lastId = std::max(lastId, source.FieldByName("ID").AsInteger());
        const Timestamp start = source.FieldByName("StartDate").AsTimestamp();
        TField& alarm = source.FieldByName("AlarmDate");
        // The organiser reads a negative alarm as none; 0 would ring at midnight.
        const double alarmTime = alarm.IsNull() ? noTime : hundredsTime(alarm.AsTimestamp());
        table.append({dayOf(start), double(hundredsTime(start)),
                      double(hundredsTime(source.FieldByName("EndDate").AsTimestamp())), alarmTime,
                      "->" + windowsText(source, "Title") + "<-"});
    }
    return {table.bytes(), lastId};
}

ImportedRows readOrganiserDbf(const DbfReader& table) {
    ImportedRows result;
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        const std::string text = table.text(r, "TEXT");
        if (text.rfind("->", 0) == 0) continue;
        const auto day = table.date(r, "DATUM");
        // A blank time field is no time: the start then is the day's midnight.
        const double endValue = table.number(r, "ENDE").value_or(noTime);
        const double alarmValue = table.number(r, "ALARM").value_or(noTime);
        const auto start = hundredsValue(table.number(r, "ANFANG").value_or(0));
        const auto end = hundredsValue(endValue);
        const auto alarm = hundredsValue(alarmValue);
        if (!day || !start || !end || !alarm) {
            ++result.unreadable;
            continue;
        }
        ImportedAppointment a;
        a.title = vok::STRING(text.c_str(), static_cast<int>(text.size()));
        a.start = at(*day, *start);
        a.end = endValue < 0 ? a.start : at(*day, *end);
        if (alarmValue >= 0) {
            a.alarm = at(*day, *alarm);
            a.alarmBefore = (*start / 100 - *alarm / 100) * 60 + *start % 100 - *alarm % 100;
        }
        result.rows.push_back(std::move(a));
    }
    return result;
}
