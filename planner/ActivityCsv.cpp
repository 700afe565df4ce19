/*
 * Writes the activity list as CSV text and reads such a file back into the database. run parses
 * each line's times, finds the user's task by title and project name with findTasks, creates one
 * with createTask when none exists, and inserts the activity unless the list already holds it. The
 * counters and the texts duplicates and ambiguities are filled by run and read by summary.
 */
#include "planner/ActivityCsv.h"

#include <istream>
#include <ostream>

#include "planner/ActivityTimes.h"
#include "planner/DateFormats.h"
#include "planner/Dataunit.h"
#include "planner/PlannerDatabase.h"
#include "platform/app/Seam.h"
#include "platform/db/Exception.h"
#include "vok/ArrayOfStrings.h"
#include "vok/csv.h"

// No time gives an empty field. A time of exactly midnight, to the second, gives the date alone;
// any other time gives the date, a blank and the time, both in FormatSettings' patterns.
std::string activityCsvTime(const std::optional<Timestamp>& t) {
    if (!t) return {};
    const std::string date = formatDate(*t);
    if (t->hour == 0 && t->minute == 0 && t->second == 0) return date;
    return date + ' ' + formatTime(*t);
}

// There is no header line: start, end, then title and project in double quotes, ending with CR LF,
// which is the shape run reads back.
std::string activityCsvLine(const ActivityRow& row) {
    return activityCsvTime(row.start) + ',' + activityCsvTime(row.end) + ",\"" + row.title.c_str() + "\",\"" +
           row.projectName.c_str() + "\"\r\n";
}

void writeActivityCsv(std::ostream& out, const std::vector<ActivityRow>& rows) {
    for (const ActivityRow& row : rows) out << activityCsvLine(row);
}

Timestamp activityCsvTimestamp(const vok::STRING& text) {
    const auto t = readDayMonthYearTime(std::string_view(text.c_str(), static_cast<std::size_t>(text.length())));
    // The exception leaves run at once, and activities inserted for earlier lines stay in the
    // database.
    if (!t) throw Exception("'" + text.toStdString() + "' ist kein g\xc3\xbcltiges Datum und keine g\xc3\xbcltige Zeit");
    return *t;
}

ActivityCsvImport::ActivityCsvImport(ActivityData& data, TtheDataModule& dataModule, int userId)
    : data_(data), dataModule_(dataModule), userId_(userId) {}

// Only the importing user's tasks count, and every matching id is returned, so the caller can tell
// none, one and several apart.
std::vector<int> ActivityCsvImport::findTasks(const vok::STRING& title, const vok::STRING& project) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add("select\ts.id from\torvella s, project p where\ts.userId = :theUser and s.title = :theTitle and "
                "s.project = p.id and p.name = :theProject");
    q.ParamByName("theUser").AsInteger(userId_);
    q.ParamByName("theTitle").AsString(title);
    q.ParamByName("theProject").AsString(project);
    std::vector<int> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    return ids;
}

void ActivityCsvImport::createTask(const vok::STRING& title, const vok::STRING& project) {
    const int projectId = dataModule_.findOrCreateProject(project);
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add("insert into orvella ( userId, title, project, StartDate, EndDate, EstEffort )values( :userId, "
                ":title, :project, :StartDate, :EndDate, 1 )");
    // The new task's start and end are both the moment of the import.
    const Timestamp now = seam().now();
    q.ParamByName("userId").AsInteger(userId_);
    q.ParamByName("title").AsString(title);
    q.ParamByName("project").AsInteger(projectId);
    q.ParamByName("StartDate").AsTimestamp(now);
    q.ParamByName("EndDate").AsTimestamp(now);
    q.ExecSQL();
}

void ActivityCsvImport::run(std::istream& in) {
    // Duplicates are told by the text the export writes, so keep the list's texts once.
    struct Known {
        std::string start, end;
        int task;
    };
    std::vector<Known> known;
    for (const ActivityRow& row : data_.activityRows())
        known.push_back({activityCsvTime(row.start), activityCsvTime(row.end), row.task});

    vok::ArrayOfStrings fields;
    for (int line = 1;; ++line) {
        vok::readCSVLine(in, fields);
        // A read that reaches the end of the input, a line with fewer than four fields, or any
        // empty field ends the whole import instead of skipping the line.
        if (in.eof() || fields.getCount() < 4) break;
        const vok::STRING start = fields[0], end = fields[1], title = fields[2], project = fields[3];
        if (start.isEmpty() || end.isEmpty() || title.isEmpty() || project.isEmpty()) break;
        // Both times are parsed before any lookup or creation, so a bad time throws before that
        // line touches the database.
        const Timestamp startTime = activityCsvTimestamp(start);
        const Timestamp endTime = activityCsvTimestamp(end);
        std::vector<int> tasks = findTasks(title, project);
        if (tasks.empty()) {
            createTask(title, project);
            // This lookup is repeated to get the new id; if it still finds nothing, the line is
            // neither imported nor rejected.
            tasks = findTasks(title, project);
            ++created;
        }
        if (tasks.size() == 1) {
            bool present = false;
            for (const Known& k : known)
                present = present || (k.start == start.c_str() && k.end == end.c_str() && k.task == tasks[0]);
            if (present) {
                duplicates += std::to_string(line) + ": T\xe4tigkeit schon gefunden\n";
                ++rejected;
            } else {
                data_.insertActivity(tasks[0], startTime, endTime);
                ++imported;
            }
        } else if (tasks.size() > 1) {
            ambiguities += std::to_string(line) + ": " + std::to_string(tasks.size()) + " Aufgaben gefunden\n";
            ++rejected;
        }
    }
}

std::string ActivityCsvImport::summary() const {
    return std::to_string(imported) + " Zeile(n) importiert,\n" + std::to_string(rejected) +
           " Zeile(n) abgewiesen,\n" + std::to_string(created) + " Aufgabe(n) erzeugt.\n";
}
