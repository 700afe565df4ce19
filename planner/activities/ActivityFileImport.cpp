#include "planner/activities/ActivityFileImport.h"

#include <algorithm>
#include <istream>
#include <optional>

#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/PlannerDateRange.h"
#include "platform/db/Connection.h"
#include "platform/db/Exception.h"
#include "platform/db/TSession.h"
#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/textToNumber.h"

namespace {

struct Record {
    std::optional<int> id;  // none: not a decimal number
    std::optional<Timestamp> time;
};

// The ID and the time of a record's fields. An empty ID is a stop record (0).
void readFields(const vok::FieldSet& fields, Record& out) {
    const vok::STRING id = vok::csvFieldText(fields, "ID");
    try {
        out.id = id.isEmpty() ? 0 : vok::checkedTextToValue<int>(id.c_str());
    } catch (const vok::LibraryException&) {
        out.id.reset();
    }
    const vok::STRING time = vok::csvFieldText(fields, "START_TIME");
    out.time = readDayMonthYearTime(std::string_view(time.c_str(), static_cast<std::size_t>(time.length())), true);
    // A time outside the planner's dates is refused like one that cannot be read.
    if (out.time && !isPlannerDate(*out.time)) out.time.reset();
}

// False at the end of the input. The recorder appends to the file while it runs, so a last line
// without its line end is a record it is still writing: not read, and counted in `unfinished`.
// An empty line holds no record and is passed over.
bool readRecord(std::istream& in, const vok::ArrayOfStrings& header, Record& out, int& unfinished) {
    vok::ArrayOfStrings values;
    vok::CSVLine line;
    while ((line = vok::nextCSVLine(in, values, vok::CSVLastLine::Pending)) == vok::CSVLine::Read &&
           values.getCount() == 0) {
    }
    if (line == vok::CSVLine::Unfinished) ++unfinished;
    if (line != vok::CSVLine::Read) return false;
    vok::FieldSet fields;
    vok::makeFieldSet(header, values, fields);
    readFields(fields, out);
    return true;
}

// Whether a first line is a record rather than the header: a record begins with its ID, a
// whole number, where a header names the field. The recorder of older versions started a new
// or emptied file without the header.
bool isRecordLine(const vok::ArrayOfStrings& line) {
    if (line.getCount() == 0) return false;
    try {
        vok::checkedTextToValue<int>(line[0].c_str());
        return true;
    } catch (const vok::LibraryException&) {
        return false;
    }
}

// The header the recorder writes.
vok::ArrayOfStrings recorderHeader() {
    vok::ArrayOfStrings header;
    for (const char* name : {"ID", "PROJECT", "TITLE", "START_TIME"}) header.push(name);
    return header;
}

void prepare(TQuery& query, const char* sql) {
    query.DatabaseName(plannerDatabaseName);
    query.SQL().Add(sql);
}

// How often the clock is read while booking.
constexpr std::size_t clockEvery = 64;
// The most intervals of one piece: PostgreSQL takes a piece's rows at its end, past the clock.
constexpr std::size_t intervalsPerPiece = 2000;

}  // namespace

RecordedActivities readRecordedActivities(std::istream& in) {
    RecordedActivities read;
    vok::ArrayOfStrings header;
    // A first line that is a record is read as one, under the recorder's header.
    std::optional<Record> first;
    if (vok::nextCSVLine(in, header, vok::CSVLastLine::Pending) == vok::CSVLine::Unfinished) ++read.unfinishedLines;
    if (isRecordLine(header)) {
        vok::FieldSet fields;
        const vok::ArrayOfStrings values = header;
        header = recorderHeader();
        vok::makeFieldSet(header, values, fields);
        readFields(fields, first.emplace());
    }
    int openId = 0;  // 0: no start record is open
    std::optional<Timestamp> openTime;
    Record record;
    // Each record's time ends the interval open before it, whatever the record is; a record
    // whose ID cannot be read opens nothing (its own interval is refused).
    auto close = [&](const std::optional<Timestamp>& end, bool unfinished) {
        if (openId == 0) return;
        if (!openTime || !end)
            read.refused.refuse(ImportCounts::Refusal::unreadableTime);
        else if (*end < *openTime)
            read.refused.refuse(ImportCounts::Refusal::endBeforeStart);
        else
            read.intervals.push_back({openId, *openTime, *end, unfinished});
    };
    auto next = [&] {
        if (!first) return readRecord(in, header, record, read.unfinishedLines);
        record = *first;
        first.reset();
        return true;
    };
    while (next()) {
        // A stop record that ends nothing holds a run whose start went elsewhere.
        if (openId == 0 && record.id == 0) read.refused.refuse(ImportCounts::Refusal::stopAlone);
        close(record.time, false);
        if (!record.id) read.refused.refuse(ImportCounts::Refusal::unreadableId);
        // A stop record closes the open interval and opens none.
        openId = record.id.value_or(0);
        openTime = record.time;
    }
    close(openTime, true);
    return read;
}

std::size_t ActivityBooking::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<long long>()(k.start);
    h = h * 1000003u ^ std::hash<long long>()(k.end);
    return h * 1000003u ^ std::hash<int>()(k.task);
}

std::vector<long long> ActivityBooking::searchedStarts(const RecordedActivities& read) {
    // Only what could equal an interval of the upload: its cost follows the upload's span,
    // not the user's history.
    std::vector<long long> starts;
    starts.reserve(read.intervals.size());
    for (const RecordedInterval& interval : read.intervals)
        if (!interval.unfinished) starts.push_back(millisecondsOf(interval.start));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

ActivityBooking::ActivityBooking(TtheDataModule& dataModule, int userId, const RecordedActivities& read,
                                 std::vector<long long> starts)
    : database_(Session().findDatabase(plannerDatabaseName)), uploadStarts_(std::move(starts)) {
    // The user's tasks; with a project also what the activity list shows of them, read as
    // the list reads it.
    TQuery tasks;
    prepare(tasks,
            "select s.id, s.title, p.name as projectName, p.id as projectID "
            "from orvella s left join project p on p.id = s.project where s.userid = :theUser");
    tasks.UniDirectional(true);
    tasks.ParamByName("theUser").AsInteger(userId);
    for (tasks.Open(); !tasks.Eof(); tasks.Next()) {
        const int task = tasks.Fields(0).AsInteger();
        ownTasks_.insert(task);
        if (!tasks.Fields(3).IsNull())
            created_.listedTasks_[task] = {tasks.Fields(1).Value(), tasks.Fields(2).Value(), tasks.Fields(3).Value()};
    }
    tasks.Close();

    // Room for every row it may create, taken now and filled as it books: growing it would
    // copy all rows so far in one piece.
    created_.rows_.reserve(read.intervals.size());
    if (!uploadStarts_.empty()) {
        searchFrom_ = timestampOfMilliseconds(uploadStarts_.front());
        searchLast_ = timestampOfMilliseconds(uploadStarts_.back());
    }
    const std::string columns = "select task, starttime, endtime from activities where ";
    prepare(storedPage_, (columns + "starttime >= :first and starttime <= :last order by starttime limit " +
                          std::to_string(storedRowsPerPage))
                             .c_str());
    std::string among = columns + "starttime in (:s0";
    for (int i = 1; i < startsPerLookup; ++i) among += ", :s" + std::to_string(i);
    prepare(storedAmong_, (among + ")").c_str());
    storedPage_.UniDirectional(true);
    storedAmong_.UniDirectional(true);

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

std::pair<int, std::optional<Timestamp>> ActivityBooking::remember(TQuery& stored) {
    int rows = 0;
    std::optional<Timestamp> lastStart;
    for (stored.Open(); !stored.Eof(); stored.Next(), ++rows) {
        lastStart = stored.Fields(1).AsTimestamp();
        const int task = stored.Fields(0).AsInteger();
        const long long start = millisecondsOf(*lastStart);
        // Only a row that starts with an interval of the upload can equal one.
        if (!ownTasks_.contains(task) || stored.Fields(2).IsNull() ||
            !std::binary_search(uploadStarts_.begin(), uploadStarts_.end(), start))
            continue;
        known_.insert({task, start, millisecondsOf(stored.Fields(2).AsTimestamp())});
    }
    stored.Close();
    return {rows, lastStart};
}

bool ActivityBooking::findStored(std::chrono::milliseconds budget) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    Clock::duration longestRead{};
    while (searchFrom_) {
        const auto reading = Clock::now();
        if (!nextLookup_) {
            storedPage_.ParamByName("first").AsTimestamp(*searchFrom_);
            storedPage_.ParamByName("last").AsTimestamp(searchLast_);
            const auto [rows, lastStart] = remember(storedPage_);
            if (rows < storedRowsPerPage) {
                searchFrom_.reset();
            } else {
                // The rows of the last start may go on in the next page: they are read again.
                const auto at = [&](const Timestamp& t) {
                    return static_cast<std::size_t>(
                        std::lower_bound(uploadStarts_.begin(), uploadStarts_.end(), millisecondsOf(t)) -
                        uploadStarts_.begin());
                };
                const std::size_t covered = at(*lastStart) - at(*searchFrom_);
                if (static_cast<std::size_t>(rows) > crowdedRowsPerStart * covered)
                    nextLookup_ = at(*lastStart);
                else
                    searchFrom_ = lastStart;
            }
        } else {
            // A group of starts; the last group repeats its last start where it falls short.
            const std::size_t first = *nextLookup_, end = std::min(uploadStarts_.size(), first + startsPerLookup);
            for (int i = 0; i < startsPerLookup; ++i)
                storedAmong_.Params()[i].AsTimestamp(
                    timestampOfMilliseconds(uploadStarts_[std::min(first + static_cast<std::size_t>(i), end - 1)]));
            remember(storedAmong_);
            nextLookup_ = end;
            if (end == uploadStarts_.size()) searchFrom_.reset();
        }
        // Another read is left for the next call when it could pass the budget.
        const auto now = Clock::now();
        longestRead = std::max(longestRead, now - reading);
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - started + longestRead) > budget) break;
    }
    return !searchFrom_;
}

bool ActivityBooking::insert(const RecordedInterval& interval, BulkInsert& rows) {
    if (!ownTasks_.contains(interval.task)) {
        counts.refuse(ImportCounts::Refusal::foreignTask);
        return false;
    }
    rows.add({nextId_, interval.task, interval.start, interval.end});
    created_.rows_.push_back({nextId_++, interval.task, interval.start, interval.end});
    ++counts.created;
    return true;
}

void ActivityBooking::bookOne(const RecordedInterval& interval, BulkInsert& rows) {
    if (interval.unfinished) {
        // Not searched for: a running activity is booked again by every import.
        unfinishedCreated_ = insert(interval, rows);
        return;
    }
    if (known_.contains({interval.task, millisecondsOf(interval.start), millisecondsOf(interval.end)}))
        ++counts.present;
    else
        insert(interval, rows);
}

std::size_t ActivityBooking::book(const std::vector<RecordedInterval>& intervals, std::size_t next,
                                  std::chrono::milliseconds budget) {
    findStored();
    const auto started = std::chrono::steady_clock::now();
    // The rows of one piece go in together (PostgreSQL copies them), ending with the piece.
    const std::unique_ptr<BulkInsert> rows =
        database_.connection().bulkInsert("activities", {"id", "task", "StartTime", "EndTime"});
    for (std::size_t n = 1; next < intervals.size() && n <= intervalsPerPiece; ++n) {
        bookOne(intervals[next++], *rows);
        if (n % clockEvery == 0 &&
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started) >= budget)
            break;
    }
    rows->finish();
    return next;
}

std::shared_future<void> ActivityBooking::writeAhead() { return database_.connection().writeAhead(); }
std::shared_future<void> ActivityBooking::commitAside() { return database_.connection().commitAside(); }

std::string ActivityBooking::finish(const RecordedActivities& read) {
    database_.Commit();
    open_ = false;
    ImportCounts all = counts;
    all += read.refused;
    std::string report = all.report(unfinishedCreated_);
    if (read.unfinishedLines > 0)
        report += std::to_string(read.unfinishedLines) +
                  " Zeile noch nicht vollst\xe4ndig; sie wird beim n\xe4"
                  "chsten Import gelesen.\n";
    return report;
}

CreatedActivities ActivityBooking::takeCreated() {
    std::vector<CreatedActivities::Row>& rows = created_.rows_;
    std::erase_if(rows, [&](const CreatedActivities::Row& row) { return !created_.listedTasks_.contains(row.task); });
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return std::move(created_);
}

std::vector<ListedRecord> CreatedActivities::nextPiece(std::size_t count) {
    const std::size_t end = std::min(rows_.size(), next_ + count);
    std::vector<ListedRecord> piece;
    piece.reserve(end - next_);
    for (std::size_t i = end; i > next_; --i) {
        const Row& row = rows_[i - 1];
        const Task& task = listedTasks_.at(row.task);
        piece.push_back({{"ID", row.id},
                         {"Task", row.task},
                         {"StartTime", row.start},
                         {"EndTime", row.end},
                         {"Transfered", FieldValue()},
                         {"title", task.title},
                         {"projectName", task.projectName},
                         {"projectID", task.projectID}});
    }
    next_ = end;
    return piece;
}

std::string importRecordedActivities(std::istream& in, TtheDataModule& dataModule, int userId) {
    const RecordedActivities read = readRecordedActivities(in);
    ActivityBooking booking(dataModule, userId, read);
    for (std::size_t next = 0; next < read.intervals.size();) next = booking.book(read.intervals, next);
    return booking.finish(read);
}
