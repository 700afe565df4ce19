#include "planner/activities/ActivityCsv.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "planner/core/ActivityTimes.h"
#include "planner/core/BatchedInsert.h"
#include "planner/core/Dataunit.h"
#include "planner/core/DateFormats.h"
#include "planner/core/PlannerDateRange.h"
#include "planner/core/PlannerDatabase.h"
#include "planner/core/TaskListChanges.h"
#include "planner/exchange/ExchangeText.h"
#include "platform/app/Seam.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/TextSize.h"
#include "vok/ArrayOfStrings.h"
#include "vok/charset.h"
#include "vok/csv.h"

std::string activityCsvTime(const std::optional<Timestamp>& t) {
    return t ? formatDateAndTime(*t, Midnight::toTheSecond) : std::string();
}

namespace {

// The text in Windows-1252 between quotes, a quote inside doubled.
std::string label(const vok::STRING& text) {
    const vok::STRING ansi = vok::decodeUTF8(vok::STRING::fromUtf8(text.toStdString()));
    std::string quoted = "\"";
    for (const char* c = ansi.c_str(); *c; ++c) {
        if (*c == '"') quoted += '"';
        quoted += *c;
    }
    return quoted + '"';
}

}  // namespace

std::string activityCsvLine(const ActivityRow& row) {
    return activityCsvTime(row.start) + ',' + activityCsvTime(row.end) + ',' + label(row.title) + ',' +
           label(row.projectName) + "\r\n";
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

void ActivityCsvImport::readTasks() {
    TQuery q;
    q.DatabaseName(plannerDatabaseName);
    q.UniDirectional(true);
    q.SQL().Add("select\ts.id, s.title, p.name from\torvella s, project p where\ts.userId = :theUser and s.project = p.id");
    q.ParamByName("theUser").AsInteger(userId_);
    for (q.Open(); !q.Eof(); q.Next())
        tasks_[{q.Fields(1).AsUtf8(), q.Fields(2).AsUtf8()}].push_back(q.Fields(0).AsInteger());
}

std::vector<int> ActivityCsvImport::findTasks(const vok::STRING& title, const vok::STRING& project) {
    const auto found = tasks_.find({title.toStdString(), project.toStdString()});
    return found == tasks_.end() ? std::vector<int>() : found->second;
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
    // The project found may spell its name in another case than the file: the lines naming it
    // find the task made here, in that project.
    TQuery lookup;
    lookup.DatabaseName(plannerDatabaseName);
    lookup.SQL().Add("select\ts.id from\torvella s where\ts.userId = :theUser and s.title = :theTitle and s.project = :theProject");
    lookup.ParamByName("theUser").AsInteger(userId_);
    lookup.ParamByName("theTitle").AsString(title);
    lookup.ParamByName("theProject").AsInteger(projectId);
    std::vector<int>& ids = tasks_[{title.toStdString(), project.toStdString()}];
    ids.clear();
    for (lookup.Open(); !lookup.Eof(); lookup.Next()) ids.push_back(lookup.Fields(0).AsInteger());
}

void ActivityCsvImport::refuse(int& reason, int line, const vok::STRING& title, const char* why) {
    ++reason;
    ++rejected;
    refusedLines.add(line, title.toStdString(), why);
}

bool ActivityCsvImport::run(std::istream& in, const ImportProgress& progress) {
    // Every text of the file as UTF-8, whichever encoding it came in.
    const std::string bytes = utf8OfTextFile(std::string(std::istreambuf_iterator<char>(in), {}));
    std::istringstream text(bytes);
    const auto size = static_cast<std::int64_t>(bytes.size());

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

    auto readLines = [&] {
        readTasks();
        // Read inside the transaction: on the embedded database nobody else writes meanwhile.
        int nextId = dataModule_.getNextActivityId();
        BatchedInsert insert(plannerDatabaseName, "activities", {"id", "task", "StartTime", "EndTime"});
        vok::ArrayOfStrings fields;
        // The line a record starts on (a quoted text may hold line breaks), and its first byte.
        int line = 1;
        for (std::int64_t lineStart = 0;;) {
            if (!progress(lineStart, size)) return false;
            // Another program may have written the file: its last line counts without a line end.
            // A backslash is a character of a title like any other.
            const vok::CSVLine found = vok::nextCSVLine(text, fields, vok::CSVLastLine::Whole, vok::CSVEscape::None);
            if (found != vok::CSVLine::Read) break;
            const std::int64_t lineEnd = text.eof() ? size : static_cast<std::int64_t>(text.tellg());
            const int thisLine = line;
            line += static_cast<int>(std::count(bytes.begin() + lineStart, bytes.begin() + lineEnd, '\n'));
            lineStart = lineEnd;
            if (fields.getCount() == 0) continue;  // a blank line
            auto field = [&](std::uint32_t i) {
                return i < fields.getCount() ? vok::STRING::fromUtf8(fields[i].c_str()) : vok::STRING();
            };
            const vok::STRING start = field(0), end = field(1);
            const vok::STRING title = fitted(field(2), titleSize), project = fitted(field(3), projectSize);
            if (start.isEmpty() || end.isEmpty() || title.isEmpty() || project.isEmpty()) {
                refuse(incomplete, thisLine, title, "unvollst\xc3\xa4ndige Zeile");
                continue;
            }
            Timestamp startTime, endTime;
            const CsvTime startRead = readActivityCsvTime(start, startTime), endRead = readActivityCsvTime(end, endTime);
            if (startRead == CsvTime::unreadable || endRead == CsvTime::unreadable) {
                refuse(unreadable, thisLine, title, "kein g\xc3\xbcltiges Datum");
                continue;
            }
            if (startRead == CsvTime::outOfRange || endRead == CsvTime::outOfRange) {
                refuse(outOfRange, thisLine, title, "Datum au\xc3\x9f" "erhalb 1.1.1900 bis 31.12.9999");
                continue;
            }
            if (secondsOf(endTime) < secondsOf(startTime)) {
                refuse(endBeforeStart, thisLine, title, "Ende vor Beginn");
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
                    duplicates += std::to_string(thisLine) + ": T\xe4tigkeit schon gefunden\n";
                    ++rejected;
                } else {
                    insert[0].AsInteger(nextId++);
                    insert[1].AsInteger(tasks[0]);
                    insert[2].AsTimestamp(startTime);
                    insert[3].AsTimestamp(endTime);
                    insert.add();
                    ++imported;
                }
            } else if (tasks.size() > 1) {
                ambiguities += std::to_string(thisLine) + ": " + std::to_string(tasks.size()) + " Aufgaben gefunden\n";
                ++rejected;
            }
        }
        insert.flush();
        return progress(size, size);
    };
    // A project made in a transaction that was rolled back must not stay in the data module's
    // table.
    auto rereadProjects = [this] {
        if (!dataModule_.ProjectTable.Active()) return;
        dataModule_.ProjectTable.Close();
        dataModule_.ProjectTable.Open();
    };
    bool stored = false;
    try {
        stored = inOneTransaction(plannerDatabaseName, readLines);
    } catch (...) {
        rereadProjects();
        throw;
    }
    if (!stored) rereadProjects();
    return stored;
}

std::string ActivityCsvImport::summary() const {
    std::string text = std::to_string(imported) + " Zeile(n) importiert,\n" + std::to_string(rejected) +
                       " Zeile(n) abgewiesen,\n" + std::to_string(created) + " Aufgabe(n) erzeugt.\n";
    auto line = [&](int count, const char* what) {
        if (count > 0) text += std::to_string(count) + what;
    };
    line(incomplete, " Zeile(n) ohne alle vier Felder abgewiesen.\n");
    line(unreadable, " Zeile(n) ohne g\xc3\xbcltiges Datum abgewiesen.\n");
    line(outOfRange,
         " Zeile(n) mit einem Datum au\xc3\x9f"
         "erhalb des erlaubten Bereichs vom 1.1.1900 bis zum 31.12.9999 abgewiesen.\n");
    line(endBeforeStart, " Zeile(n) mit dem Ende vor dem Beginn abgewiesen.\n");
    return text + refusedLines.listing();
}
