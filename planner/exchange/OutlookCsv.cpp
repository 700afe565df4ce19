#include "planner/exchange/OutlookCsv.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>
#include <strings.h>
#include <vector>

#include "planner/core/ActivityTimes.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/StoredPlannerDate.h"
#include "planner/exchange/ExchangeText.h"
#include "platform/db/TDataSet.h"
#include "vok/STRING.h"

namespace {

constexpr const char* columns[] = {"Betreff",  "Beginnt am",         "Beginnt um",    "Endet am",
                                   "Endet um", "Erinnerung Ein/Aus", "Erinnerung am", "Erinnerung um",
                                   "Ort",      "Kategorien",         "Beschreibung"};
// The columns without which no row can be read.
constexpr const char* requiredColumns[] = {"Betreff", "Beginnt am", "Beginnt um", "Endet am", "Endet um"};

void writeLine(std::ostream& out, const std::vector<std::string>& fields) {
    const char* glue = "";
    for (const std::string& f : fields) {
        out << glue << '"';
        for (char c : f) {
            if (c == '"') out << '"';
            out << c;
        }
        out << '"';
        glue = ",";
    }
    out << '\n';
}

using Record = std::vector<std::string>;

// Reads the record starting at `at` into fields: quoted fields keep separators, doubled quotes
// (as one) and line breaks; text between a closing quote and the separator is dropped; the CR
// of a CR LF line end is dropped. The file was written whole, so a last record without its
// line break is read like any other. False when nothing is left.
bool readRecord(std::string_view text, std::size_t& at, char separator, Record& fields) {
    if (at >= text.size()) return false;
    fields.assign(1, std::string());
    bool quoted = false, closed = false;
    auto dropLineEndCr = [&] {
        std::string& field = fields.back();
        if (!quoted && !field.empty() && field.back() == '\r') field.pop_back();
    };
    for (; at < text.size(); ++at) {
        const char c = text[at];
        std::string& field = fields.back();
        if (quoted && !closed) {
            if (c != '"')
                field += c;
            else if (at + 1 < text.size() && text[at + 1] == '"')
                field += text[++at];
            else
                closed = true;
        } else if (c == '\n') {
            ++at;
            dropLineEndCr();
            return true;
        } else if (c == separator) {
            fields.emplace_back();
            quoted = closed = false;
        } else if (c == '"' && field.empty() && !quoted) {
            quoted = true;
        } else if (!closed) {
            field += c;
        }
    }
    dropLineEndCr();
    return true;
}

// The separator of the file: the first ',' or ';' outside quotes in its first line.
char separatorOf(std::string_view text) {
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ';'))
            return c;
        else if (!quoted && c == '\n')
            break;
    }
    return ',';
}

class Columns {
public:
    explicit Columns(const Record& header) : header_(header) {}
    int find(const char* name) const {
        for (std::size_t i = 0; i < header_.size(); ++i)
            if (strcasecmp(header_[i].c_str(), name) == 0) return static_cast<int>(i);
        return -1;
    }
    // The value of the named column in the record; empty when the file or the record lacks it.
    std::string value(const Record& record, const char* name) const {
        const int at = find(name);
        return at < 0 || static_cast<std::size_t>(at) >= record.size() ? std::string()
                                                                       : record[static_cast<std::size_t>(at)];
    }

private:
    const Record& header_;
};

void skipBlanks(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
}

// Three whole numbers separated by `separator`, each after optional blanks; lastDigits gets the
// number of digits of the third. What follows the third is left in rest.
bool readThree(std::string_view& rest, char separator, int (&parts)[3], int& lastDigits) {
    for (int i = 0; i < 3; ++i) {
        skipBlanks(rest);
        if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parts[i]);
        if (error != std::errc()) return false;
        lastDigits = static_cast<int>(end - rest.data());
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        if (i < 2) {
            if (rest.empty() || rest.front() != separator) return false;
            rest.remove_prefix(1);
        }
    }
    skipBlanks(rest);
    return true;
}

// day.month.year and nothing after it.
bool readDate(std::string_view text, int (&parts)[3], int& yearDigits) {
    return readThree(text, '.', parts, yearDigits) && text.empty();
}

// hour:minute:second, on a 24-hour clock or followed by AM or PM (as English Outlooks write
// it), and nothing after it.
bool readTime(std::string_view text, int (&parts)[3]) {
    int secondDigits = 0;
    if (!readThree(text, ':', parts, secondDigits)) return false;
    if (text.empty()) return true;
    const bool am = strcasecmp(std::string(text).c_str(), "AM") == 0;
    if (!am && strcasecmp(std::string(text).c_str(), "PM") != 0) return false;
    if (parts[0] < 1 || parts[0] > 12) return false;
    parts[0] = parts[0] % 12 + (am ? 0 : 12);
    return true;
}

enum class DateRead { Missing, Unreadable, OutOfRange, Read };

// The date of one column and the time of another. A year of one or two digits is read in the
// planner's window.
DateRead dateAndTime(const Columns& columns, const Record& record, const char* dateColumn, const char* timeColumn,
                     Timestamp& t) {
    const std::string date = columns.value(record, dateColumn), time = columns.value(record, timeColumn);
    if (date.empty() && time.empty()) return DateRead::Missing;
    int d[3], h[3], yearDigits = 0;
    if (!readDate(date, d, yearDigits) || !readTime(time, h)) return DateRead::Unreadable;
    t = Timestamp{windowedYear(d[2], yearDigits), d[1], d[0], h[0], h[1], h[2], 0};
    if (isPlannerDate(t)) return DateRead::Read;
    // A real day and time, in a year before 1900 or beyond the calendar's (where a leap year
    // stands in for it).
    Timestamp checked = t;
    if (checked.year < 1 || checked.year > 9999) checked.year = 2000;
    return isValidTimestamp(checked) ? DateRead::OutOfRange : DateRead::Unreadable;
}

// Counts and names a refused date; true when the date was read.
bool counted(DateRead read, ImportedRows& result, int line, const std::string& title) {
    if (read == DateRead::Read) return true;
    result.refuse(read == DateRead::OutOfRange ? ImportedRows::Refusal::outOfRange : ImportedRows::Refusal::unreadable,
                  line, title);
    return false;
}

}  // namespace

int writeOutlookCsv(std::ostream& out, TDataSet& source, int lastId) {
    setPlannerDateFormats();
    writeLine(out, std::vector<std::string>(std::begin(columns), std::end(columns)));
    for (source.First(); !source.Eof(); source.Next()) {
        lastId = std::max(lastId, source.FieldByName("ID").AsInteger());
        const Timestamp start = storedPlannerDate(source.FieldByName("StartDate"));
        const Timestamp end = storedPlannerDate(source.FieldByName("EndDate"));
        TField& alarmField = source.FieldByName("AlarmDate");
        const bool alarm = !alarmField.IsNull();
        const Timestamp alarmAt = alarm ? storedPlannerDate(alarmField) : Timestamp{};
        writeLine(out, {windows1252Text(source, "Title"), formatDate(start), formatTime(start), formatDate(end),
                        formatTime(end), alarm ? "Ein" : "Aus", alarm ? formatDate(alarmAt) : "",
                        alarm ? formatTime(alarmAt) : "", windows1252Text(source, "Location"), plannerCategory,
                        windows1252Text(source, "Description")});
    }
    out.flush();
    return lastId;
}

ImportedRows readOutlookCsv(std::istream& in) {
    std::string text = utf8OfTextFile(std::string(std::istreambuf_iterator<char>(in), {}));
    // A NUL byte is no character of any text the database keeps.
    std::erase(text, '\0');
    const char separator = separatorOf(text);
    std::size_t at = 0;
    Record header, record;
    readRecord(text, at, separator, header);
    const Columns columns(header);
    for (const char* name : requiredColumns)
        if (columns.find(name) < 0)
            throw MissingOutlookColumn{std::string("Die Datei hat keine Spalte \"") + name + "\"."};

    ImportedRows result;
    // The line each record starts on, counted from the header's 1.
    int nextLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    for (std::size_t from = at; readRecord(text, at, separator, record); from = at) {
        const int line = nextLine;
        nextLine += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        if (record.size() == 1 && record.front().empty()) continue;  // an empty line
        if (vok::STRING::fromUtf8(columns.value(record, "Kategorien")).compare(plannerCategory) == 0) {
            ++result.own;
            continue;
        }
        ImportedAppointment a;
        a.title = columns.value(record, "Betreff");
        const DateRead start = dateAndTime(columns, record, "Beginnt am", "Beginnt um", a.start);
        const DateRead end = dateAndTime(columns, record, "Endet am", "Endet um", a.end);
        if (!counted(start, result, line, a.title) || !counted(end, result, line, a.title)) continue;
        a.description = columns.value(record, "Beschreibung");
        a.location = columns.value(record, "Ort");
        if (strcasecmp(columns.value(record, "Erinnerung Ein/Aus").c_str(), "ein") == 0) {
            Timestamp alarm;
            const DateRead read = dateAndTime(columns, record, "Erinnerung am", "Erinnerung um", alarm);
            // An alarm without a day and time is none; one that cannot be read refuses the row.
            if (read != DateRead::Missing && !counted(read, result, line, a.title)) continue;
            // Whole minutes, cut toward zero. An alarm after the start, by however little, is
            // none.
            const long long before = millisecondsOf(a.start) - millisecondsOf(alarm);
            if (read == DateRead::Read && before < 0) {
                ++result.alarmAfterStart;
            } else if (read == DateRead::Read && before / 60000 <= INT_MAX) {
                a.alarm = alarm;
                a.alarmBefore = static_cast<int>(before / 60000);
            }
        }
        result.rows.push_back(std::move(a));
    }
    return result;
}
