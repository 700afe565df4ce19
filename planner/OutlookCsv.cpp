/*
 * Exchanges appointments in Outlook's German CSV layout. writeOutlookCsv sets the planner's
 * formats, writes the header and one quoted line per source row tagged with plannerCategory, and
 * returns the raised export mark. readOutlookCsv finds fields by column name, skips rows with that
 * tag, and builds timestamps from pairs of date and time columns.
 */
#include "planner/OutlookCsv.h"

#include <charconv>
#include <climits>
#include <istream>
#include <ostream>
#include <string_view>

#include "planner/ActivityTimes.h"
#include "planner/DateFormats.h"
#include "platform/db/TDataSet.h"
#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

namespace {

// The header order. Each line written below gives its eleven fields in this same order.
constexpr const char* columns[] = {"Betreff",       "Beginnt am", "Beginnt um",   "Endet am",
                                   "Endet um",      "Erinnerung Ein/Aus", "Erinnerung am", "Erinnerung um",
                                   "Ort",           "Kategorien", "Beschreibung"};

void writeLine(std::ostream& out, const std::vector<std::string>& fields) {
    const char* glue = "";
    for (const std::string& f : fields) {
        out << glue << '"' << f << '"';
        glue = ",";
    }
    out << '\n';
}

std::string text(TDataSet& source, const char* field) { return source.FieldByName(field).AsString().c_str(); }

// A column missing from the header reads as empty text.
vok::STRING value(const vok::FieldSet& record, const char* name) {
    const int at = record.findField(name);
    return at < 0 ? vok::STRING() : record[static_cast<std::uint32_t>(at)].value.toString();
}

// Three whole numbers separated by `separator`, each after optional blanks.
bool readThree(const vok::STRING& text, char separator, int (&parts)[3]) {
    std::string_view rest(text.c_str(), static_cast<std::size_t>(text.length()));
    // Text after the third number is ignored, so " 9: 5:00 s" reads as 9, 5, 0. from_chars also
    // accepts a minus sign.
    for (int i = 0; i < 3; ++i) {
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parts[i]);
        if (error != std::errc()) return false;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (i < 2) {
            if (rest.empty() || rest.front() != separator) return false;
            rest.remove_prefix(1);
        }
    }
    return true;
}

// The date of one column and the time of another; nothing unless both make a real date-time.
std::optional<Timestamp> dateAndTime(const vok::FieldSet& record, const char* dateColumn, const char* timeColumn) {
    int date[3], time[3];
    if (!readThree(value(record, dateColumn), '.', date) || !readThree(value(record, timeColumn), ':', time))
        return std::nullopt;
    // The date column is day.month.year, so its parts go into the year-first Timestamp in reverse
    // order.
    Timestamp t{date[2], date[1], date[0], time[0], time[1], time[2], 0};
    if (!isValidTimestamp(t)) return std::nullopt;
    return t;
}

}  // namespace

int writeOutlookCsv(std::ostream& out, TDataSet& source, int lastId) {
    // This is set first so the dates and times below come out as dd.mm.yyyy and hh:nn:ss, whatever
    // was set before.
    setPlannerDateFormats();
    writeLine(out, std::vector<std::string>(std::begin(columns), std::end(columns)));
    for (source.First(); !source.Eof(); source.Next()) {
        lastId = std::max(lastId, source.FieldByName("ID").AsInteger());
        const Timestamp start = source.FieldByName("StartDate").AsTimestamp();
        const Timestamp end = source.FieldByName("EndDate").AsTimestamp();
        TField& alarmField = source.FieldByName("AlarmDate");
        const bool alarm = !alarmField.IsNull();
        const Timestamp alarmAt = alarm ? alarmField.AsTimestamp() : Timestamp{};
        // Without an alarm the flag is Aus, and both alarm columns are empty quoted fields.
        writeLine(out, {text(source, "Title"), formatDate(start), formatTime(start), formatDate(end), formatTime(end),
                        alarm ? "Ein" : "Aus", alarm ? formatDate(alarmAt) : "", alarm ? formatTime(alarmAt) : "",
                        text(source, "Location"), plannerCategory, text(source, "Description")});
    }
    out.flush();
    return lastId;
}

ImportedRows readOutlookCsv(std::istream& in) {
    ImportedRows result;
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header, 0, vok::CSVEscape::None);
    for (;;) {
        vok::FieldSet record;
        vok::readCSVRecord(in, header, record, vok::CSVEscape::None);
        // The loop stops at the first read that reaches the end of the input or fails, and that
        // record is not used.
        if (in.eof() || in.fail()) break;
        // Rows the planner wrote carry its category. The match is case-sensitive, and these rows
        // are skipped without being counted.
        if (value(record, "Kategorien").compare(plannerCategory) == 0) continue;
        const auto start = dateAndTime(record, "Beginnt am", "Beginnt um");
        const auto end = dateAndTime(record, "Endet am", "Endet um");
        if (!start || !end) {
            ++result.unreadable;
            continue;
        }
        ImportedAppointment a;
        a.title = value(record, "Betreff");
        a.description = value(record, "Beschreibung");
        // This is set even when the column is empty or missing, so the insert stores empty text
        // rather than clearing Location.
        a.location = value(record, "Ort");
        a.start = *start;
        a.end = *end;
        // An alarm needs the flag Ein, in any case, and a readable alarm date and time; otherwise
        // the row is imported without one.
        if (vok::CI_STRING(value(record, "Erinnerung Ein/Aus")).compareText("ein") == 0) {
            if (const auto alarm = dateAndTime(record, "Erinnerung am", "Erinnerung um")) {
                // Whole minutes, cut toward zero; an alarm after the start is none.
                const long long lead = (millisecondsOf(*start) - millisecondsOf(*alarm)) / 60000;
                // Example: start 10:00 and alarm 9:44:30 give 15.5 minutes, stored as 15. A lead
                // too large for int also leaves the row with no alarm.
                if (lead >= 0 && lead <= INT_MAX) {
                    a.alarm = *alarm;
                    a.alarmBefore = static_cast<int>(lead);
                }
            }
        }
        result.rows.push_back(std::move(a));
    }
    return result;
}
