#include "planner/activities/ActivityData.h"

#include <memory>
#include <utility>

#include "planner/core/Dataunit.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/db/DataSetWalk.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "vok/charset.h"

namespace {

void setSql(TQuery& query, std::initializer_list<const char*> lines) {
    query.DatabaseName(plannerDatabaseName);
    for (const char* line : lines) query.SQL().Add(line);
}

// The two user_tab statements are shared by every activity window and kept until the end.
TQuery& lastTaskQuery(bool write) {
    static std::unique_ptr<TQuery> read, update;
    std::unique_ptr<TQuery>& q = write ? update : read;
    if (!q) {
        q = std::make_unique<TQuery>();
        if (write)
            setSql(*q, {"update user_tab set LastTask = :lastId where id = :theUser"});
        else
            setSql(*q, {"select\tLastTask from\tuser_tab where\tid = :theID"});
    }
    return *q;
}

std::optional<Timestamp> optionalTime(TField& field) {
    if (field.IsNull()) return std::nullopt;
    return field.AsTimestamp();
}

ActivityRow rowOf(TDataSet& list) {
    ActivityRow row;
    row.id = list.FieldByName("ID").AsInteger();
    row.task = list.FieldByName("Task").AsInteger();
    row.start = optionalTime(list.FieldByName("StartTime"));
    row.end = optionalTime(list.FieldByName("EndTime"));
    row.transfered = list.FieldByName("Transfered").AsString();
    row.title = list.FieldByName("title").AsString();
    row.projectName = list.FieldByName("projectName").AsString();
    row.projectID = list.FieldByName("projectID").AsInteger();
    return row;
}

// The activity list's select up to its conditions on the user and the project.
constexpr const char* listColumns[] = {"select\ta.ID, a.Task, a.StartTime, a.EndTime, a.Transfered,", "\t\ts.title,",
                                       "\t\tp.name as projectName, p.id as projectID",
                                       "from\tactivities a, orvella s, project p", "where\ta.task = s.id and"};

void bindRow(TQuery& query, int id, int task, const Timestamp& start, const Timestamp& end) {
    query.ParamByName("id").AsInteger(id);
    query.ParamByName("task").AsInteger(task);
    query.ParamByName("StartTime").AsTimestamp(start);
    query.ParamByName("EndTime").AsTimestamp(end);
    query.ExecSQL();
}

}  // namespace

vok::STRING ansiOfUtf8(const std::string& utf8) {
    const vok::STRING text = vok::STRING::fromUtf8(utf8);
    bool lacking = false;
    vok::STRING ansi = vok::decodeUTF8(text, &lacking);
    return lacking ? text : ansi;
}

std::string utf8OfAnsi(const std::string& ansi) {
    vok::STRING text;
    text.assignBytes(ansi.data(), static_cast<int>(ansi.size()), vok::CHARSET_ANSI);
    return text.toStdString();
}

ActivityData::ActivityData(TtheDataModule& dataModule) : dataModule_(dataModule) {
    setSql(TaskQuery,
           {"select\ts.id, p.name || '-' || s.title as title", "from\torvella s, project p",
            "where   p.id = s.project and", "\t\t(s.recurringid is null or s.recurringid <= 0) and",
            "\t\t(s.estEffort is not null and s.estEffort > 0) and", "\t\ts.userId = :theUser", "order by title"});
    // PostgreSQL, whose statistics choose the order of the joins, may find the user's rows with
    // a project through their index. SQLite takes cross joins in the order written: it walks the
    // activities along their start index, the latest first, each one's task and project found
    // by its key, instead of reading and sorting all of the user's activities for each page.
    setSql(ActivityQuery, {listColumns[0], listColumns[1], listColumns[2],
                           "from\tactivities a cross join orvella s cross join project p", listColumns[4],
                           "\t\ts.userId = :theUser and s.project is not null and", "\t\ts.project = p.id",
                           "order by a.StartTime desc"});
    // Read a page at a time, the latest first: opening the list, and reading it again after a
    // change, costs a screen's rows and not the user's years of them; the rest is read as the
    // grid or a command reaches it. Activities that start at the same moment come by their ID.
    ActivityQuery.ReadInPages({{"a.StartTime", "StartTime", true, true}, {"a.ID", "ID", false, true}});
    setSql(rowQuery, {listColumns[0], listColumns[1], listColumns[2], listColumns[3], listColumns[4],
                      "\t\ts.project = p.id and a.ID = :id"});
    setSql(insertQuery, {"insert into activities", "(", "\tid,", "\ttask,", "\tStartTime,", "\tEndTime", ")", "values",
                         "(", "\t:id,", "\t:task,", "\t:StartTime,", "\t:EndTime", ")"});
    setSql(deleteQuery, {"delete from activities", "where\tid = :id"});
    // Its text names the values the row was shown with: made for each save.
    updateQuery.DatabaseName(plannerDatabaseName);
}

int ActivityData::insertActivity(int task, const Timestamp& start, const Timestamp& end) {
    for (int id = dataModule_.getNextActivityId();;) {
        try {
            bindRow(insertQuery, id, task, start, end);
            return id;
        } catch (const EConnectionLost&) {
            unansweredInsert_ = {{"ID", id}, {"TASK", task}, {"STARTTIME", start}, {"ENDTIME", end}};
            throw;
        } catch (const EKeyViolation&) {
            // Another planner took the id meanwhile: the next free one, unless that is no other.
            const int next = dataModule_.getNextActivityId();
            if (next <= id) throw;
            id = next;
        }
    }
}

int ActivityData::startActivity(int task, const Timestamp& start) {
    startStoredBeforeLoss_ = false;
    // Still in doubt while the row cannot be read.
    const bool landed =
        !unansweredStart_.empty() && storedAsSent(insertQuery.Database().connection(), "activities", unansweredStart_);
    const SentValues sent = std::exchange(unansweredStart_, {});
    if (landed) {
        // The lost start is the recording: it starts now, with the task chosen now.
        ActivityRow lost;
        lost.id = static_cast<int>(*sent[0].second.integer());
        lost.task = static_cast<int>(*sent[1].second.integer());
        lost.start = *sent[2].second.timestamp();
        lost.end = *sent[3].second.timestamp();
        updateActivity(lost, task, start, start);
        startStoredBeforeLoss_ = true;
        return lost.id;
    }
    unansweredInsert_.clear();
    try {
        return insertActivity(task, start, start);
    } catch (const EConnectionLost&) {
        unansweredStart_ = unansweredInsert_;
        throw;
    }
}

ActivityData::Saved ActivityData::updateActivity(const ActivityRow& shown, int task, const Timestamp& start,
                                                 const Timestamp& end) {
    // The row is named by its key and by every value it was shown with: a row another planner
    // changed or transferred meanwhile is left as it is.
    auto shownTime = [](const std::optional<Timestamp>& t, const char* column, const char* param) {
        return std::string(" and ") + column + (t ? std::string(" = :") + param : std::string(" is null"));
    };
    updateQuery.SQL().Text(
        "update\tactivities\nset\t\ttask = :task,\n\t\tStartTime = :StartTime,\n"
        "\t\tEndTime = :EndTime\nwhere\tid = :id and task = :shownTask" +
        shownTime(shown.start, "StartTime", "shownStart") + shownTime(shown.end, "EndTime", "shownEnd") +
        " and (Transfered is null or Transfered = '')");
    updateQuery.ParamByName("shownTask").AsInteger(shown.task);
    if (shown.start) updateQuery.ParamByName("shownStart").AsTimestamp(*shown.start);
    if (shown.end) updateQuery.ParamByName("shownEnd").AsTimestamp(*shown.end);
    bindRow(updateQuery, shown.id, task, start, end);
    if (updateQuery.RowsAffected() > 0) return Saved::saved;
    TQuery exists;
    setSql(exists, {"select count(*) from activities where id = :id"});
    exists.ParamByName("id").AsInteger(shown.id);
    exists.Open();
    return exists.Fields(0).AsInteger() > 0 ? Saved::changed : Saved::gone;
}

void ActivityData::deleteActivity(int id) {
    deleteQuery.ParamByName("id").AsInteger(id);
    deleteQuery.ExecSQL();
}

namespace {

// The current record's fields by name.
std::vector<std::pair<std::string, FieldValue>> currentValues(TQuery& query) {
    std::vector<std::pair<std::string, FieldValue>> values;
    for (int i = 0; i < query.FieldCount(); ++i)
        values.emplace_back(query.Fields(i).FieldName(), query.Fields(i).Value());
    return values;
}

}  // namespace

std::vector<std::pair<std::string, FieldValue>> ActivityData::readActivity(int id) {
    rowQuery.ParamByName("id").AsInteger(id);
    rowQuery.Open();
    std::vector<std::pair<std::string, FieldValue>> values;
    if (!rowQuery.IsEmpty()) values = currentValues(rowQuery);
    rowQuery.Close();
    return values;
}

int ActivityData::readLastTask(int userId) {
    TQuery& q = lastTaskQuery(false);
    q.ParamByName("theID").AsInteger(userId);
    q.Open();
    const int task = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return task;
}

void ActivityData::writeLastTask(int userId, int task) {
    TQuery& q = lastTaskQuery(true);
    q.ParamByName("lastId").AsInteger(task);
    q.ParamByName("theUser").AsInteger(userId);
    q.ExecSQL();
}

std::vector<ActivityRow> ActivityData::periodActivities(const Timestamp& from, const Timestamp& to) {
    auto read = [&](std::initializer_list<const char*> conditions, std::vector<ActivityRow>& rows) {
        TQuery q;
        setSql(q, {listColumns[0], listColumns[1], listColumns[2], listColumns[3], listColumns[4]});
        for (const char* line : conditions) q.SQL().Add(line);
        q.UniDirectional(true);
        q.ParamByName("theUser").Value(ActivityQuery.ParamByName("theUser").Value());
        if (TParam* minDate = q.Params().FindParam("minDate")) minDate->AsTimestamp(from);
        q.ParamByName("maxDate").AsTimestamp(to);
        for (q.Open(); !q.Eof(); q.Next()) rows.push_back(rowOf(q));
    };
    std::vector<ActivityRow> rows;
    read({"\t\ts.userId = :theUser and s.project = p.id and a.StartTime >= :maxDate and a.EndTime is not null",
          "order by a.StartTime limit 1"},
         rows);
    read({"\t\ts.userId = :theUser and s.project = p.id and a.StartTime >= :minDate and a.StartTime < :maxDate",
          "order by a.StartTime desc"},
         rows);
    return rows;
}

ActivityRow ActivityData::currentActivity() {
    if (!ActivityQuery.Active() || ActivityQuery.IsEmpty()) return ActivityRow();
    return rowOf(ActivityQuery);
}

void ActivityData::forEachActivity(const std::function<void(const ActivityRow&)>& each) {
    if (ActivityQuery.Active()) walkRecords(ActivityQuery, [&] { each(currentActivity()); });
}

std::vector<ActivityRow> ActivityData::listedActivities() {
    TQuery listed;
    listed.DatabaseName(plannerDatabaseName);
    listed.SQL().Text(ActivityQuery.SQL().Text());
    listed.UniDirectional(true);
    listed.ParamByName("theUser").Value(ActivityQuery.ParamByName("theUser").Value());
    std::vector<ActivityRow> rows;
    for (listed.Open(); !listed.Eof(); listed.Next()) rows.push_back(rowOf(listed));
    return rows;
}
