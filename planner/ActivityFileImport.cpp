/*
 * Pairs the recorder's records into intervals. run keeps the last start record open until the next
 * record closes it, then counts, skips or inserts that interval. isKnown searches the list given
 * at construction, and insert calls the stored callback, turning a raised Exception into an error.
 */
#include "planner/ActivityFileImport.h"

#include <istream>
#include <optional>

#include "planner/ActivityTimes.h"
#include "platform/db/Exception.h"
#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/exceptions.h"
#include "vok/textToNumber.h"

namespace {

struct Record {
    int id = 0;
    std::optional<Timestamp> time;
};

vok::STRING fieldText(const vok::FieldSet& record, const char* name) {
    const int at = record.findField(name);
    return at < 0 ? vok::STRING() : record[static_cast<std::uint32_t>(at)].value.toString();
}

// False at the end of the input. An empty ID is a stop record (0).
bool readRecord(std::istream& in, const vok::ArrayOfStrings& header, Record& out) {
    vok::FieldSet fields;
    vok::readCSVRecord(in, header, fields);
    if (in.eof()) return false;
    const vok::STRING id = fieldText(fields, "ID");
    // A non-numeric ID throws out of run. An unreadable START_TIME only leaves time empty, and
    // that is counted later as an error.
    out.id = id.isEmpty() ? 0 : vok::checkedTextToValue<int>(id.c_str());
    const vok::STRING time = fieldText(fields, "START_TIME");
    out.time = readDayMonthYearTime(std::string_view(time.c_str(), static_cast<std::size_t>(time.length())));
    return true;
}

}  // namespace

ActivityFileImport::ActivityFileImport(std::vector<ActivityRow> known, Insert insert)
    : known_(std::move(known)), insert_(std::move(insert)) {}

bool ActivityFileImport::isKnown(int task, const Timestamp& start, const Timestamp& end) const {
    for (const ActivityRow& row : known_)
        if (row.task == task && row.start == start && row.end == end) return true;
    return false;
}

bool ActivityFileImport::insert(int task, const Timestamp& start, const Timestamp& end) {
    try {
        insert_(task, start, end);
        ++created;
        return true;
    } catch (const Exception&) {
        ++errors;
        return false;
    }
}

std::string ActivityFileImport::run(std::istream& in) {
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    std::string prefix;
    std::optional<Record> open;
    Record record;
    // Example: task 5 at 9:00, a stop at 9:30, task 7 at 10:00, then end of input. Task 5 gets
    // 9:00 to 9:30, the stop opens nothing, and task 7 is still open after the loop.
    while (readRecord(in, header, record)) {
        if (!open) {
            // A stop record that closes nothing would open an interval of no task: dropped.
            if (record.id != 0) open = record;
            continue;
        }
        // A missing time at either end costs only this interval; the current record still opens
        // the next one below.
        if (!open->time || !record.time)
            ++errors;
        else if (isKnown(open->id, *open->time, *record.time))
            ++present;
        else
            insert(open->id, *open->time, *record.time);
        open.reset();
        if (record.id != 0) open = record;
    }
    // The last open start is inserted with no length, and the note is added only if that insert
    // succeeds.
    if (open) {
        if (!open->time)
            ++errors;
        else if (insert(open->id, *open->time, *open->time))
            prefix = "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n";
    }
    return prefix + std::to_string(created) + " T\xe4tigkeiten erzeugt.\n" + std::to_string(present) +
           " T\xe4tigkeiten schon vorhanden.\n" + std::to_string(errors) + " Fehler\n";
}
