#pragma once
// The activity window's data: the user's task list and activity list, the statements that
// write `activities`, and the user's last recorded task. All on the planner's connection.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/TQuery.h"
#include "platform/db/UnansweredWrite.h"
#include "vok/STRING.h"

class TtheDataModule;

// Text for the files and the database: Windows-1252 where every character has a code there.
vok::STRING ansiOfUtf8(const std::string& utf8);
// Windows-1252 bytes as UTF-8, for the message boxes.
std::string utf8OfAnsi(const std::string& ansi);

// One row of the activity list as the commands that walk it need it.
struct ActivityRow {
    int id = 0;
    int task = 0;
    std::optional<Timestamp> start, end;  // nothing for a null
    vok::STRING transfered, title, projectName;
    int projectID = 0;
};

class ActivityData {
public:
    // New ids come from the data module.
    explicit ActivityData(TtheDataModule& dataModule);
    ActivityData(const ActivityData&) = delete;
    ActivityData& operator=(const ActivityData&) = delete;
    virtual ~ActivityData() = default;

    TQuery TaskQuery;      // id, title (project name, "-", title) of the user's tasks
    TQuery ActivityQuery;  // ID, Task, StartTime, EndTime, Transfered, title, projectName, projectID
    TQuery insertQuery, updateQuery, deleteQuery;
    TQuery rowQuery;  // the list's columns of one activity, by its ID

    // Inserts a row with the next activity id and returns that id.
    int insertActivity(int task, const Timestamp& start, const Timestamp& end);
    // Inserts the row of a recording that starts (its end the start) and returns its id. A
    // start whose answer went with a lost connection may be stored all the same: the next
    // start finds its row, when it holds what was sent, and takes that row for the recording
    // instead of inserting another; startStoredBeforeLoss() then says so until the next start.
    int startActivity(int task, const Timestamp& start);
    bool startStoredBeforeLoss() const { return startStoredBeforeLoss_; }
    // Writes the row `shown.id` while it still holds the task and times it was shown with and is
    // not transferred; otherwise nothing is written and the answer tells whether the row was
    // changed or is gone.
    enum class Saved { saved, changed, gone };
    Saved updateActivity(const ActivityRow& shown, int task, const Timestamp& start, const Timestamp& end);
    void deleteActivity(int id);
    // The activity list's columns of one activity, by name, as the database holds them; none
    // when it is not listed (its task has no project).
    std::vector<std::pair<std::string, FieldValue>> readActivity(int id);

    // LASTTASK of the user; 0 when the user has no row.
    static int readLastTask(int userId);
    static void writeLastTask(int userId, int task);

    // Walks the activity list from its first row (latest start) to its end, quietly: the
    // window hears only of the last row.
    void forEachActivity(const std::function<void(const ActivityRow&)>& each);
    // The rows of the activity list, latest start first, read by a query of their own: the
    // list itself does not move.
    std::vector<ActivityRow> listedActivities();
    // What the hours report of [from, to) needs of the activity list, latest start first: the
    // rows that start in the period, after the first later row that has both times (its start,
    // rounded, may cut the period's last row short). Found through the start index, however
    // long the list.
    std::vector<ActivityRow> periodActivities(const Timestamp& from, const Timestamp& to);
    // The row the activity list stands on.
    ActivityRow currentActivity();

private:
    TtheDataModule& dataModule_;
    SentValues unansweredInsert_, unansweredStart_;  // what an insert that met a lost connection sent
    bool startStoredBeforeLoss_ = false;
};
