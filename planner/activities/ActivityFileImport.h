#pragma once
// Importing the recorder's activity file: each start record gives the interval from its own
// time to the time of the next record (another start or a stop). The whole input is read and
// checked first, with no database and on any thread: a record that cannot be read is skipped
// and counted by its reason. Booking then runs on the planner's connection (the GUI thread), in
// one transaction, in pieces that a caller can spread over several calls so that the window
// keeps painting. Only the user's own tasks are booked; an interval already stored for the
// user counts as present. A failing statement ends the booking, which stores nothing then.
#include <chrono>
#include <cstdint>
#include <future>
#include <iosfwd>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "planner/activities/ImportCounts.h"
#include "platform/db/TQuery.h"

class BulkInsert;
class TtheDataModule;

// One interval of the file.
struct RecordedInterval {
    int task = 0;
    Timestamp start, end;
    bool unfinished = false;  // the last start record, closed by nothing: start = end
};

struct RecordedActivities {
    std::vector<RecordedInterval> intervals;
    ImportCounts refused;  // the records the reading refused
    // A last line without its line end: the recorder is still writing it, a later import reads it.
    int unfinishedLines = 0;
};

// Reads the header line and the records up to the end of the input (a last line without a
// line end is not read, but counted in unfinishedLines).
RecordedActivities readRecordedActivities(std::istream& in);

// A row of the activity list: its fields by name, as the list's query gives them.
using ListedRecord = std::vector<std::pair<std::string, FieldValue>>;

// The rows a booking created, as the activity list shows them, made from the values booked
// instead of read back. Handed out in pieces that are put on top of the list one after the
// other: the earliest starts first, each piece latest start first, so that the latest row ends
// on top. A row whose task has no project is not listed.
class CreatedActivities {
public:
    bool done() const { return next_ == rows_.size(); }
    // The next piece of at most `count` listed rows.
    std::vector<ListedRecord> nextPiece(std::size_t count);

private:
    friend class ActivityBooking;
    struct Row {
        int id, task;
        Timestamp start, end;
    };
    // What the list shows of a task beside the row's own values.
    struct Task {
        FieldValue title, projectName, projectID;
    };
    std::vector<Row> rows_;  // by start, once the booking is finished
    std::unordered_map<int, Task> listedTasks_;
    std::size_t next_ = 0;
};

class ActivityBooking {
public:
    // Rows of stored intervals read at a time while looking for those already there.
    static constexpr int storedRowsPerPage = 2000;
    // A span is crowded where a page holds more stored rows than this for each start of the
    // upload within it: looking those starts up reads less then.
    static constexpr int crowdedRowsPerStart = 4;
    // Starts of the upload looked up at a time in a crowded span.
    static constexpr int startsPerLookup = 500;

    // The starts of the intervals the booking searches the stored ones for: those of the
    // finished intervals read, ascending, each once. Needs no database: any thread.
    static std::vector<long long> searchedStarts(const RecordedActivities& read);
    // Reads the user's tasks and opens the transaction; `starts` as searchedStarts gives them.
    ActivityBooking(TtheDataModule& dataModule, int userId, const RecordedActivities& read,
                    std::vector<long long> starts);
    ActivityBooking(TtheDataModule& dataModule, int userId, const RecordedActivities& read)
        : ActivityBooking(dataModule, userId, read, searchedStarts(read)) {}
    ActivityBooking(const ActivityBooking&) = delete;
    ActivityBooking& operator=(const ActivityBooking&) = delete;
    // Rolls back when finish was not reached.
    ~ActivityBooking();

    // Reads the intervals stored within the span of those read (through the index on their
    // start), page by page in the order of their start; once a page shows the span crowded,
    // the rest is looked up by the upload's own starts, a group at a time. So the rows read
    // follow the upload's size, not the history. Until all are read or another read could pass
    // `budget` (at least one read a call); true when all are read.
    bool findStored(std::chrono::milliseconds budget = std::chrono::milliseconds::max());
    // Books the intervals from `next` on until all are booked, `budget` has passed or a piece
    // is full (2,000); returns the index of the first interval not booked yet. The stored intervals not read yet are
    // read first. A database error is raised, and the booking is then rolled back as it goes.
    std::size_t book(const std::vector<RecordedInterval>& intervals, std::size_t next,
                     std::chrono::milliseconds budget = std::chrono::milliseconds::max());
    // Writes what was booked to the database's log ahead of the commit; ready once that is on
    // the disk. Waited for off the window's thread, it leaves the commit little to write and sync.
    std::shared_future<void> writeAhead();
    // Starts the commit off the window's thread where it may take long; ready once it ran.
    std::shared_future<void> commitAside();
    // Commits, or ends the commit started aside; then the report (Windows-1252), counting the
    // reading's refusals and unfinished line as well.
    std::string finish(const RecordedActivities& read);

    // After finish: the rows created, for the activity list.
    CreatedActivities takeCreated();

    ImportCounts counts;

private:
    struct Key {
        int task;
        long long start, end;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    void bookOne(const RecordedInterval& interval, BulkInsert& rows);
    bool insert(const RecordedInterval& interval, BulkInsert& rows);
    // Keeps the user's stored intervals among the rows of the query; the number of rows and the
    // last start read.
    std::pair<int, std::optional<Timestamp>> remember(TQuery& stored);

    TDatabase& database_;
    bool open_ = false;
    bool unfinishedCreated_ = false;
    int nextId_ = 1;
    std::unordered_set<int> ownTasks_;
    std::vector<long long> uploadStarts_;     // of the intervals searched for, ascending, each once
    std::unordered_set<Key, KeyHash> known_;  // the stored ones among them
    CreatedActivities created_;
    // The start from which on stored intervals are still to be read, up to searchLast_; none
    // when all are read.
    std::optional<Timestamp> searchFrom_;
    Timestamp searchLast_;
    // Once the span is crowded: the first of uploadStarts_ still to look up.
    std::optional<std::size_t> nextLookup_;
    TQuery storedPage_, storedAmong_;
};

// Reads and books a whole stream for the user at once; a database error stores nothing.
std::string importRecordedActivities(std::istream& in, TtheDataModule& dataModule, int userId);
