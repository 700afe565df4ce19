#include "planner/activities/ActivityCsv.h"

#include <istream>
#include <ostream>
#include <unordered_set>

#include "planner/core/ActivityTimes.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/TaskListChanges.h"
#include "platform/app/Seam.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/TextSize.h"
#include "vok/ArrayOfStrings.h"
#include "vok/csv.h"

std::string activityCsvTime(const std::optional<Timestamp>& t) {
    return t ? formatDateAndTime(*t, Midnight::toTheSecond) : std::string();
}

std::string activityCsvLine(const ActivityRow& row) {
    return activityCsvTime(row.start) + ',' + activityCsvTime(row.end) + ",\"" + row.title.c_str() + "\",\"" +
           row.projectName.c_str() + "\"\r\n";
}

void writeActivityCsv(std::ostream& out, ActivityData& data) {
    data.forEachActivity([&](const ActivityRow& row) { out << activityCsvLine(row); });
}

CsvTime readActivityCsvTime(const vok::STRING& text, Timestamp& out) {
    std::string written(text.c_str(), static_cast<std::size_t>(text.length()));
    if (written.find(':') == std::string::npos) written += " 0:00:00";
    const auto t = readDayMonthYearTime(written, true);
    if (!t) return CsvTime::unreadable;
    if (!isPlannerDate(*t)) return CsvTime::outOfRange;
    out = *t;
    return CsvTime::read;
}

namespace {

// A moment to the second, as one number that orders as the moments do.
long long secondsOf(const Timestamp& t) {
    return ((((t.year * 13LL + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

// The text cut to `size` characters; as it is when it fits or the size is 0 (no limit).
vok::STRING fitted(const vok::STRING& text, int size) {
    if (size <= 0) return text;
    const std::string utf8 = text.toStdString();
    const std::string cut = firstCharacters(utf8, static_cast<std::size_t>(size));
    return cut.size() == utf8.size() ? text : vok::STRING::fromUtf8(cut);
}

}  // namespace

std::size_t ActivityCsvImport::KnownActivity::Hash::operator()(const KnownActivity& k) const noexcept {
    std::size_t h = std::hash<long long>()(k.start);
    h = h * 1000003u ^ std::hash<long long>()(k.end);
    return h * 1000003u ^ std::hash<int>()(k.task);
}

ActivityCsvImport::ActivityCsvImport(ActivityData& data, TtheDataModule& dataModule, int userId)
    : data_(data), dataModule_(dataModule), userId_(userId) {}

std::vector<int> ActivityCsvImport::findTasks(const vok::STRING& title, const vok::STRING& project) {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.SQL().Add(
        "select\ts.id from\torvella s, project p where\ts.userId = :theUser and s.title = :theTitle and "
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
    q.SQL().Add(
        "insert into orvella ( userId, title, project, StartDate, EndDate, EstEffort )values( :userId, "
        ":title, :project, :StartDate, :EndDate, 1 )");
    const Timestamp now = seam().now();
    q.ParamByName("userId").AsInteger(userId_);
    q.ParamByName("title").AsString(title);
    q.ParamByName("project").AsInteger(projectId);
    q.ParamByName("StartDate").AsTimestamp(now);
    q.ParamByName("EndDate").AsTimestamp(now);
    q.ExecSQL();
    noteTaskListChange();
}

void ActivityCsvImport::run(std::istream& in) {
    // Duplicates are told by the text the export writes: the same task, and start and end to the
    // second, each written in the export's own form.
    std::unordered_set<KnownActivity, KnownActivity::Hash> known;
    data_.forEachActivity([&](const ActivityRow& row) {
        if (row.start && row.end) known.insert({row.task, secondsOf(*row.start), secondsOf(*row.end)});
    });
    auto isKnown = [&](int task, const vok::STRING& start, const Timestamp& startTime, const vok::STRING& end,
                       const Timestamp& endTime) {
        return activityCsvTime(startTime) == start.c_str() && activityCsvTime(endTime) == end.c_str() &&
               known.contains({task, secondsOf(startTime), secondsOf(endTime)});
    };

    // A longer title or project name is cut to what its column holds, before it is looked for,
    // so that every line naming it finds the task made for the first.
    TDatabase& database = Session().findDatabase(plannerDatabaseName);
    const int titleSize = database.textSize("orvella", "title"), projectSize = database.textSize("project", "name");

    vok::ArrayOfStrings fields;
    for (int line = 1;; ++line) {
        // Another program may have written the file: its last line counts without a line end.
        const vok::CSVLine found = vok::nextCSVLine(in, fields, vok::CSVLastLine::Whole);
        if (found != vok::CSVLine::Read || fields.getCount() < 4) break;
        const vok::STRING start = fields[0], end = fields[1];
        const vok::STRING title = fitted(fields[2], titleSize), project = fitted(fields[3], projectSize);
        if (start.isEmpty() || end.isEmpty() || title.isEmpty() || project.isEmpty()) break;
        Timestamp startTime, endTime;
        const CsvTime startRead = readActivityCsvTime(start, startTime), endRead = readActivityCsvTime(end, endTime);
        if (startRead != CsvTime::read || endRead != CsvTime::read) {
            ++(startRead == CsvTime::unreadable || endRead == CsvTime::unreadable ? unreadable : outOfRange);
            ++rejected;
            continue;
        }
        std::vector<int> tasks = findTasks(title, project);
        if (tasks.empty()) {
            createTask(title, project);
            tasks = findTasks(title, project);
            ++created;
        }
        if (tasks.size() == 1) {
            if (isKnown(tasks[0], start, startTime, end, endTime)) {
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
    std::string text = std::to_string(imported) + " Zeile(n) importiert,\n" + std::to_string(rejected) +
                       " Zeile(n) abgewiesen,\n" + std::to_string(created) + " Aufgabe(n) erzeugt.\n";
    if (unreadable > 0) text += std::to_string(unreadable) + " Zeile(n) ohne g\xfcltiges Datum abgewiesen.\n";
    if (outOfRange > 0)
        text += std::to_string(outOfRange) +
                " Zeile(n) mit einem Datum au\xdf"
                "erhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 "
                "abgewiesen.\n";
    return text;
}
