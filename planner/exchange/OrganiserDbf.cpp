#include "planner/exchange/OrganiserDbf.h"

#include <algorithm>
#include <cmath>

#include "planner/core/OrvellaTime.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/StoredPlannerDate.h"
#include "platform/db/TDataSet.h"

namespace {

// A no-time value in the ENDE and ALARM fields.
constexpr double noTime = -1;

// What a time field of a record holds.
enum class TimeRead { None, Bad, Text, Read };

// hour × 100 + minute as minutes after midnight. Blank or negative is no time (blank gives
// `blank`); a value that is not a whole number with hours 0-23 and minutes 0-59 is bad.
TimeRead readTime(const DbfReader& table, std::size_t record, const char* field, double blank, int& minutes) {
    if (table.blank(record, field)) {
        if (blank < 0) return TimeRead::None;
        minutes = static_cast<int>(blank);
        return TimeRead::Read;
    }
    const auto value = table.number(record, field);
    if (!value) return TimeRead::Text;
    if (*value < 0) return TimeRead::None;
    const double whole = std::floor(*value);
    if (whole != *value || whole > 2359 || std::fmod(whole, 100) > 59) return TimeRead::Bad;
    const int hundreds = static_cast<int>(whole);
    minutes = hundreds / 100 * 60 + hundreds % 100;
    return TimeRead::Read;
}

}  // namespace

const std::vector<DbfField>& organiserFields() {
    static const std::vector<DbfField> fields = {{"DATUM", 'D', 8, 0},
                                                 {"ANFANG", 'N', 20, 4},
                                                 {"ENDE", 'N', 20, 4},
                                                 {"ALARM", 'N', 20, 4},
                                                 {"TEXT", 'C', 128, 0}};
    return fields;
}

OrganiserExport writeOrganiserDbf(TDataSet& source, int lastId, const Timestamp& today) {
    DbfWriter table(organiserFields(), today);
    for (source.First(); !source.Eof(); source.Next()) {
        lastId = std::max(lastId, source.FieldByName("ID").AsInteger());
        const Timestamp start = storedPlannerDate(source.FieldByName("StartDate"));
        TField& alarm = source.FieldByName("AlarmDate");
        // The organiser reads a negative alarm as none; 0 would ring at midnight.
        const double alarmTime = alarm.IsNull() ? noTime : hundredsTime(storedPlannerDate(alarm));
        table.append({dayOf(start), double(hundredsTime(start)),
                      double(hundredsTime(storedPlannerDate(source.FieldByName("EndDate")))), alarmTime,
                      "->" + windows1252Text(source, "Title") + "<-"});
    }
    return {table.bytes(), lastId};
}

ImportedRows readOrganiserDbf(const DbfReader& table) {
    // Each field the import reads, of a type it reads; a day is always eight digits. Lengths
    // of times and texts are the writer's choice (the table's sizes add up, DbfReader saw to it).
    table.requireField("DATUM", "D", 8);
    for (const char* time : {"ANFANG", "ENDE", "ALARM"}) table.requireField(time, "NF");
    table.requireField("TEXT", "C");
    ImportedRows result;
    result.refused = RefusedLines("Satz");
    result.cutShort = table.cutShort();
    for (std::size_t r = 0; r < table.recordCount(); ++r) {
        const std::string text = table.text(r, "TEXT");
        if (text.rfind("->", 0) == 0) {
            ++result.own;
            continue;
        }
        const int number = table.recordNumber(r);
        const auto day = table.date(r, "DATUM");
        if (!day) {
            result.refuse(ImportedRows::Refusal::unreadable, number, text);
            continue;
        }
        if (!isPlannerDate(*day)) {
            result.refuse(ImportedRows::Refusal::outOfRange, number, text);
            continue;
        }
        int start = 0, end = 0, alarm = 0;
        const TimeRead times[] = {readTime(table, r, "ANFANG", 0, start), readTime(table, r, "ENDE", noTime, end),
                                  readTime(table, r, "ALARM", noTime, alarm)};
        auto any = [&](TimeRead what) {
            return std::find(std::begin(times), std::end(times), what) != std::end(times);
        };
        if (any(TimeRead::Text)) {
            result.refuse(ImportedRows::Refusal::textInNumber, number, text);
            continue;
        }
        // A negative start is no time of the day either.
        if (any(TimeRead::Bad) || times[0] == TimeRead::None) {
            result.refuse(ImportedRows::Refusal::badTime, number, text);
            continue;
        }
        ImportedAppointment a;
        a.title = text;
        a.start = addMinutes(*day, start);
        a.end = times[1] == TimeRead::Read ? addMinutes(*day, end) : a.start;
        // An alarm after the start is none, as in Outlook's files.
        if (times[2] == TimeRead::Read && alarm > start) {
            ++result.alarmAfterStart;
        } else if (times[2] == TimeRead::Read) {
            a.alarm = addMinutes(*day, alarm);
            a.alarmBefore = start - alarm;
        }
        result.rows.push_back(std::move(a));
    }
    return result;
}
