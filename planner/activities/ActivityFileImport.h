#pragma once
// Importing the recorder's activity file: each start record gives the interval from its own
// time to the time of the next record (another start or a stop). Reading the records needs no
// database and may run on any thread; booking them runs on the planner's connection (the GUI
// thread), in one transaction, in pieces that a caller can spread over several calls so that
// the window keeps painting. Only the user's own tasks are booked; an interval already stored
// for the user counts as present; everything else that fails counts as one error.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/db/TQuery.h"

class TtheDataModule;

// One interval of the file.
struct RecordedInterval {
    int task = 0;
    Timestamp start, end;
    bool unfinished = false;  // the last start record, closed by nothing: start = end
};

// Records the reading skipped, counted by why; each one stands for the interval it would have
// opened or closed.
struct SkippedRecords {
    int badIds = 0;        // an ID that is no decimal integer: its interval belongs to no known task
    int unreadable = 0;    // a time that could not be read
    int outOfRange = 0;    // a time outside the planner's dates
    int total() const { return badIds + unreadable + outOfRange; }
};

struct RecordedActivities {
    std::vector<RecordedInterval> intervals;
    SkippedRecords skipped;
    // A last line without its line end: the recorder is still writing it, a later import reads it.
    int unfinishedLines = 0;
};

// Reads the header line and the records up to the end of the input (a last line without a
// line end is not read, but counted in unfinishedLines). A record that cannot be used is
// skipped and counted; the records around it are read as ever.
RecordedActivities readRecordedActivities(std::istream& in);

class ActivityBooking {
public:
    // Reads the user's tasks and stored intervals and opens the transaction.
    ActivityBooking(TtheDataModule& dataModule, int userId);
    ActivityBooking(const ActivityBooking&) = delete;
    ActivityBooking& operator=(const ActivityBooking&) = delete;
    // Rolls back when finish was not reached.
    ~ActivityBooking();

    // Books the intervals from `next` on until all are booked or `budget` has passed; returns
    // the index of the first interval not booked yet.
    std::size_t book(const std::vector<RecordedInterval>& intervals, std::size_t next,
                     std::chrono::milliseconds budget = std::chrono::milliseconds::max());
    // Commits; then the report (Windows-1252): created, present and refused, the reading's
    // skipped records among the refused, a line for each reason of a refusal, and the
    // unfinished line.
    std::string finish(const RecordedActivities& read);

    int created = 0, present = 0;
    int foreignTasks = 0;  // intervals of a task that is not the user's
    int failed = 0;        // intervals the database did not store

private:
    struct Key {
        int task;
        long long start, end;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    void bookOne(const RecordedInterval& interval);
    bool insert(const RecordedInterval& interval);

    TDatabase& database_;
    bool savepoints_;  // a failed statement spoils a PostgreSQL transaction unless undone
    bool open_ = false;
    bool unfinishedCreated_ = false;
    int nextId_ = 1;
    std::unordered_set<int> ownTasks_;
    std::unordered_set<Key, KeyHash> known_;
    TQuery insert_, savepoint_, release_, undo_;
};

// Reads and books a whole stream for the user at once.
std::string importRecordedActivities(std::istream& in, TtheDataModule& dataModule, int userId);
