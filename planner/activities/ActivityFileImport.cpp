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
#include "vok/exceptions.h"
#include "vok/textToNumber.h"

namespace {

enum class RecordTime { read, unreadable, outOfRange };

struct Record {
    int id = 0;
    bool badId = false;  // the ID is no decimal integer
    RecordTime timeRead = RecordTime::unreadable;
    Timestamp time;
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
    out.id = 0;
    out.badId = false;
    try {
        if (!id.isEmpty()) out.id = vok::checkedTextToValue<int>(id.c_str());
    } catch (const vok::BadNumericFormatError&) {
        out.badId = true;
    }
    const vok::STRING time = vok::csvFieldText(fields, "START_TIME");
    const auto read = readDayMonthYearTime(std::string_view(time.c_str(), static_cast<std::size_t>(time.length())), true);
    out.timeRead = !read ? RecordTime::unreadable : isPlannerDate(*read) ? RecordTime::read : RecordTime::outOfRange;
    if (read) out.time = *read;
    return true;
}

// Counts an interval that cannot be booked for the first reason that applies.
void skip(const Record& from, const Record& to, SkippedRecords& skipped) {
    if (from.badId)
        ++skipped.badIds;
    else if (from.timeRead == RecordTime::unreadable || to.timeRead == RecordTime::unreadable)
        ++skipped.unreadable;
    else
        ++skipped.outOfRange;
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
    // An open record opens an interval: a start record, or one whose ID cannot be read (the
    // interval it opens is skipped, the one before it ends at its time all the same).
    auto opens = [](const Record& r) { return r.id != 0 || r.badId; };
    auto usable = [](const Record& from, const Record& to) {
        return !from.badId && from.timeRead == RecordTime::read && to.timeRead == RecordTime::read;
    };
    Record open, record;
    while (readRecord(in, header, record, read.unfinishedLines)) {
        if (opens(open)) {
            if (usable(open, record))
                read.intervals.push_back({open.id, open.time, record.time});
            else
                skip(open, record, read.skipped);
        }
        // A stop record closes the open interval; one that closes nothing is dropped.
        open = record;
    }
    if (opens(open)) {
        if (usable(open, open))
            read.intervals.push_back({open.id, open.time, open.time, true});
        else
            skip(open, open, read.skipped);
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
        ++foreignTasks;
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
        ++failed;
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
    const SkippedRecords& skipped = read.skipped;
    std::string report = std::string(unfinishedCreated_ ? "Letzte Aktivit\xe4t wurde nicht abgeschlossen.\n" : "") +
                         std::to_string(created) + " T\xe4tigkeiten erzeugt.\n" + std::to_string(present) +
                         " T\xe4tigkeiten schon vorhanden.\n" +
                         std::to_string(skipped.total() + foreignTasks + failed) + " Fehler\n";
    auto reason = [&report](int count, const char* what) {
        if (count > 0) report += std::to_string(count) + what;
    };
    reason(skipped.badIds, " Datens\xe4tze ohne lesbare Aufgabennummer abgewiesen.\n");
    reason(skipped.unreadable, " Datens\xe4tze ohne g\xfcltige Zeit abgewiesen.\n");
    reason(skipped.outOfRange, " Datens\xe4tze mit einer Zeit au\xdf" "erhalb des erlaubten Bereichs vom 1.1.1900 bis "
                               "zum 31.12.9999 abgewiesen.\n");
    reason(foreignTasks, " T\xe4tigkeiten zu Aufgaben, die es f\xfcr den Benutzer nicht gibt, abgewiesen.\n");
    reason(failed, " T\xe4tigkeiten konnten nicht gespeichert werden.\n");
    if (read.unfinishedLines > 0)
        report += std::to_string(read.unfinishedLines) +
                  " Zeile noch nicht vollst\xe4ndig; sie wird beim n\xe4" "chsten Import gelesen.\n";
    return report;
}

std::string importRecordedActivities(std::istream& in, TtheDataModule& dataModule, int userId) {
    const RecordedActivities read = readRecordedActivities(in);
    ActivityBooking booking(dataModule, userId);
    booking.book(read.intervals, 0);
    return booking.finish(read);
}
