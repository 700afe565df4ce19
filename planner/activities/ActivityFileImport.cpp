#include "planner/activities/ActivityFileImport.h"

#include <istream>
#include <optional>

#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/PlannerDateRange.h"
#include "platform/db/Exception.h"
#include "platform/db/TSession.h"
#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/textToNumber.h"

namespace {

struct Record {
    int id = 0;
    std::optional<Timestamp> time;
};

// False at the end of the input. The recorder appends to the file while it runs, so a last line
// without its line end is a record it is still writing: not read, and counted in `unfinished`.
// An empty ID is a stop record (0).
bool readRecord(std::istream& in, const vok::ArrayOfStrings& header, Record& out, int& unfinished) {
    vok::FieldSet fields;
    const vok::CSVLine line = vok::nextCSVRecord(in, header, fields, vok::CSVLastLine::Pending);
    if (line == vok::CSVLine::Unfinished) ++unfinished;
    if (line != vok::CSVLine::Read) return false;
    const vok::STRING id = vok::csvFieldText(fields, "ID");
    out.id = id.isEmpty() ? 0 : vok::checkedTextToValue<int>(id.c_str());
    const vok::STRING time = vok::csvFieldText(fields, "START_TIME");
    out.time = readDayMonthYearTime(std::string_view(time.c_str(), static_cast<std::size_t>(time.length())), true);
    // A time outside the planner's dates is refused like one that cannot be read.
    if (out.time && !isPlannerDate(*out.time)) out.time.reset();
    return true;
}

void prepare(TQuery& query, const char* sql) {
    query.DatabaseName(plannerDatabaseName);
    query.SQL().Add(sql);
}

// How often the clock is read while booking.
constexpr std::size_t clockEvery = 64;

}  // namespace

RecordedActivities readRecordedActivities(std::istream& in) {
    RecordedActivities read;
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    Record open, record;  // open.id 0: no start record is open
    try {
        while (readRecord(in, header, record, read.unfinishedLines)) {
            if (open.id != 0) {
                if (open.time && record.time)
                    read.intervals.push_back({open.id, *open.time, *record.time});
                else
                    ++read.errors;
            }
            // A stop record closes the open interval; one that closes nothing is dropped.
            open = record;
        }
    } catch (const vok::LibraryException&) {
        read.abort = std::current_exception();
        return read;
    }
    if (open.id != 0) {
        if (open.time)
            read.intervals.push_back({open.id, *open.time, *open.time, true});
        else
            ++read.errors;
    }
    return read;
}

std::size_t ActivityBooking::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<long long>()(k.start);
    h = h * 1000003u ^ std::hash<long long>()(k.end);
    return h * 1000003u ^ std::hash<int>()(k.task);
}

ActivityBooking::ActivityBooking(TtheDataModule& dataModule, int userId)
    : database_(Session().findDatabase(plannerDatabaseName)),
      savepoints_(database_.DriverName() == "postgresql") {
    TQuery tasks;
    prepare(tasks, "select id from orvella where userid = :theUser");
    tasks.UniDirectional(true);
    tasks.ParamByName("theUser").AsInteger(userId);
    for (tasks.Open(); !tasks.Eof(); tasks.Next()) ownTasks_.insert(tasks.Fields(0).AsInteger());
    tasks.Close();

    TQuery stored;
    prepare(stored, "select a.task, a.starttime, a.endtime from activities a, orvella s "
                    "where a.task = s.id and s.userid = :theUser");
    stored.UniDirectional(true);
    stored.ParamByName("theUser").AsInteger(userId);
    for (stored.Open(); !stored.Eof(); stored.Next()) {
        if (stored.Fields(1).IsNull() || stored.Fields(2).IsNull()) continue;
        known_.insert({stored.Fields(0).AsInteger(), millisecondsOf(stored.Fields(1).AsTimestamp()),
                       millisecondsOf(stored.Fields(2).AsTimestamp())});
    }
    stored.Close();

    prepare(insert_, "insert into activities (id, task, StartTime, EndTime) values (:id, :task, :StartTime, :EndTime)");
    prepare(savepoint_, "savepoint activity_row");
    prepare(release_, "release savepoint activity_row");
    prepare(undo_, "rollback to savepoint activity_row");
    database_.StartTransaction();
    open_ = true;
    // Read inside the transaction: on the embedded database nobody else writes meanwhile.
    nextId_ = dataModule.getNextActivityId();
}

ActivityBooking::~ActivityBooking() {
    if (!open_) return;
    try {
        database_.Rollback();
    } catch (const Exception&) {
        // The connection is gone; nothing was committed.
    }
}

bool ActivityBooking::insert(const RecordedInterval& interval) {
    if (!ownTasks_.contains(interval.task)) {
        ++errors;
        return false;
    }
    try {
        if (savepoints_) savepoint_.ExecSQL();
        insert_.ParamByName("id").AsInteger(nextId_++);
        insert_.ParamByName("task").AsInteger(interval.task);
        insert_.ParamByName("StartTime").AsTimestamp(interval.start);
        insert_.ParamByName("EndTime").AsTimestamp(interval.end);
        insert_.ExecSQL();
        if (savepoints_) release_.ExecSQL();
    } catch (const Exception&) {
        if (savepoints_) undo_.ExecSQL();
        ++errors;
        return false;
    }
    ++created;
    return true;
}

void ActivityBooking::bookOne(const RecordedInterval& interval) {
    if (interval.unfinished) {
        // Not searched for: a running activity is booked again by every import.
        unfinishedCreated_ = insert(interval);
        return;
    }
    if (known_.contains({interval.task, millisecondsOf(interval.start), millisecondsOf(interval.end)}))
        ++present;
    else
        insert(interval);
}

std::size_t ActivityBooking::book(const std::vector<RecordedInterval>& intervals, std::size_t next,
                                  std::chrono::milliseconds budget) {
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t n = 1; next < intervals.size(); ++next, ++n) {
        bookOne(intervals[next]);
        if (n % clockEvery == 0 &&
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started) >= budget)
            return next + 1;
    }
    return next;
}

std::string ActivityBooking::finish(const RecordedActivities& read) {
    database_.Commit();
    open_ = false;
    const int allErrors = errors + read.errors;
    std::string report = std::string(unfinishedCreated_ ? "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n" : "") +
                         std::to_string(created) + " T\xe4tigkeiten erzeugt.\n" + std::to_string(present) +
                         " T\xe4tigkeiten schon vorhanden.\n" + std::to_string(allErrors) + " Fehler\n";
    if (read.unfinishedLines > 0)
        report += std::to_string(read.unfinishedLines) +
                  " Zeile noch nicht vollst\xe4ndig; sie wird beim n\xe4" "chsten Import gelesen.\n";
    return report;
}

std::string importRecordedActivities(std::istream& in, TtheDataModule& dataModule, int userId) {
    const RecordedActivities read = readRecordedActivities(in);
    ActivityBooking booking(dataModule, userId);
    booking.book(read.intervals, 0);
    std::string report = booking.finish(read);
    if (read.abort) std::rethrow_exception(read.abort);
    return report;
}
