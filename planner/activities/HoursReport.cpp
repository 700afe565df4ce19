/*
 * Builds the hours report as semicolon-separated text from a list of activity rows and, on
 * request, writes its hours back to the database. write drops the rows that end before they start.
 * It then calls writeProjectReport once for the chosen project, or once per project that
 * projectsOfPeriod finds. Each of those calls fills the day table from the rows, then reads the
 * user's estimated tasks for the analysis and the projection. The same calls add to
 * transferredRows_ and efforts_, which transfer, run last from write, uses to mark the activities
 * and to overwrite the actual efforts in one transaction. TitleHours keeps hours per title in the
 * order first met, with a map from the title's bytes to the entry's position.
 */
#include "planner/activities/HoursReport.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "planner/core/ActivityTimes.h"
#include "planner/core/DateFormats.h"
#include "planner/core/DateNames.h"
#include "planner/core/PlannerDatabase.h"
#include "platform/app/ListedLines.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "vok/formatDateTime.h"

namespace {

// The cell separator and line end of the whole report, the total line of write included.
constexpr const char* LS = ";";
constexpr const char* EOL = "\r\n";

// Quotes a text cell, inserting the text as it stands.
std::string label(std::string_view text) { return '"' + std::string(text) + '"'; }

// Writes the cells separated by the list separator, then a line end.
void line(std::ostream& out, std::initializer_list<std::string> cells) {
    // Empty before the first cell and the separator before each later one, so {"a","b"} gives a;b
    // followed by CR LF.
    const char* glue = "";
    for (const std::string& cell : cells) {
        out << glue << cell;
        glue = LS;
    }
    out << EOL;
}

// A time of day as a quoted hours:minutes cell.
std::string hourMinute(const Timestamp& t) { return label(vok::formatDateTime("hh:nn", t)); }

// part / whole in percent; an empty cell where there is no whole (a project without an
// estimated task, new estimates of 0).
std::string percentCell(double part, double whole) { return whole == 0 ? "" : reportNumber(part / whole * 100); }

// Needs both times; a row missing either is never treated as ending before it starts.
bool endsBeforeItStarts(const ActivityRow& row) { return row.start && row.end && *row.end < *row.start; }

// A new query on the planner database that holds the given SQL, not yet opened or executed; the
// caller owns it.
std::unique_ptr<TQuery> query(const char* sql) {
    auto q = std::make_unique<TQuery>();
    q->DatabaseName(plannerDatabaseName);
    q->SQL().Add(sql);
    return q;
}

}  // namespace

// The entry for a title, created with 0 hours at the end of entries_ when the title is new.
// try_emplace stores the would-be position entries_.size(), and the entry is appended only when it
// inserted, so the index and the vector stay in step. The key uses the title's length rather than
// its first zero byte.
double& TitleHours::entry(const vok::STRING& title) {
    const auto [at, added] =
        index_.try_emplace(std::string(title.c_str(), static_cast<std::size_t>(title.length())), entries_.size());
    if (added) entries_.emplace_back(title, 0.0);
    return entries_[at->second].second;
}

// Adding to an unknown title starts it at 0 and so makes it a new entry.
void TitleHours::add(const vok::STRING& title, double hours) { entry(title) += hours; }

// An unknown title reads as 0 without creating an entry, so get leaves the order untouched.
double TitleHours::get(const vok::STRING& title) const {
    const auto at = index_.find(std::string(title.c_str(), static_cast<std::size_t>(title.length())));
    return at == index_.end() ? 0 : entries_[at->second].second;
}

// Overwrites the hours and creates the entry if needed; writeProjectReport uses it to replace a
// title's period hours with its actual effort.
void TitleHours::set(const vok::STRING& title, double hours) { entry(title) = hours; }

std::string reportNumber(double value) {
    char text[64];
    // A rounded-away sign would read "-0,00".
    if (value > -0.005 && value < 0.005) value = 0;
    // Fixed notation with two decimals, then the point becomes a comma: 8.5 gives "8,50" and
    // -0.004 gives "0,00".
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string s(text, result.ptr);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Titles in the order first met that day, separated by "; ", each with its hours.
void writeTaskHoursList(std::ostream& out, const OneDay& day) {
    const char* glue = "";
    for (const auto& [title, hours] : day.tasks.entries()) {
        out << glue << title.c_str() << " (" << reportNumber(hours) << " h)";
        glue = "; ";
    }
}

// The rows are moved in; the refused list, the transfer count and the efforts start empty and are
// filled by write.
HoursReport::HoursReport(std::vector<ActivityRow> rows, HoursReportOptions options)
    : rows_(std::move(rows)), options_(std::move(options)) {}

// The counted activities are marked and the tasks' new actual efforts written in one
// transaction of two statements, whatever their number: all or nothing. Both statements name
// the rows as the report read them; when another planner changed any of them meanwhile,
// nothing is transferred.
void HoursReport::transfer(const vok::STRING& project, const Timestamp& from, const Timestamp& to) {
    TDatabase& database = Session().findDatabase(plannerDatabaseName);
    // Everything up to Commit is one transaction; any exception, the one thrown for changed rows
    // included, rolls it back and is passed on.
    database.StartTransaction();
    try {
        std::string sql =
            "update activities set Transfered = :Transfered where (Transfered is null or Transfered = '') and "
            "StartTime >= :minDate and StartTime < :maxDate and EndTime >= StartTime and task in (select s.id from "
            "orvella s, project p where s.project = p.id and s.userId = :theUser";
        // For "Alle" the mark covers the user's tasks of every project, which matches write, which
        // has then reported every project of the period.
        if (!(project == "Alle")) sql += " and p.name = :project";
        auto mark = query((sql + ")").c_str());
        mark->ParamByName("Transfered").AsUtf8("X");
        mark->ParamByName("minDate").AsTimestamp(from);
        mark->ParamByName("maxDate").AsTimestamp(to);
        mark->ParamByName("theUser").AsInteger(options_.userId);
        if (!(project == "Alle")) mark->ParamByName("project").AsString(project);
        mark->ExecSQL();
        // The mark must hit exactly as many rows as the reports counted as not yet transferred,
        // summed over every project reported; any other count means the rows differ from those
        // read.
        bool unchanged = mark->RowsAffected() == transferredRows_;
        if (unchanged && !efforts_.empty()) {
            std::string cases, rows;
            // One statement for all tasks. For two efforts: set ACTEFFORT = case ID when :i0 then
            // cast(:v0 as float) when :i1 then cast(:v1 as float) end where (ID = :i0 and
            // coalesce(ACTEFFORT, 0) = :a0) or (ID = :i1 and coalesce(ACTEFFORT, 0) = :a1). A task
            // whose effort differs from the value read fails its condition.
            for (std::size_t i = 0; i < efforts_.size(); ++i) {
                const std::string n = std::to_string(i);
                cases += " when :i" + n + " then cast(:v" + n + " as float)";
                rows += std::string(i ? " or " : "") + "(ID = :i" + n + " and coalesce(ACTEFFORT, 0) = :a" + n + ")";
            }
            auto write = query(("update orvella set ACTEFFORT = case ID" + cases + " end where " + rows).c_str());
            for (std::size_t i = 0; i < efforts_.size(); ++i) {
                const std::string n = std::to_string(i);
                write->ParamByName("i" + n).AsInteger(efforts_[i].task);
                write->ParamByName("v" + n).AsFloat(efforts_[i].ist);
                write->ParamByName("a" + n).AsFloat(efforts_[i].before);
            }
            write->ExecSQL();
            // Every task must be updated; fewer rows mean at least one effort changed after the
            // report read it.
            unchanged = write->RowsAffected() == static_cast<long>(efforts_.size());
        }
        if (!unchanged)
            throw EDatabaseError(
                "Die T\xc3\xa4tigkeiten oder Aufgaben wurden inzwischen von einem anderen Benutzer "
                "ge\xc3\xa4ndert; es wurde nichts \xc3\xbc"
                "bertragen.");
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

double HoursReport::writeProjectReport(std::ostream& out, const vok::STRING& project, const Timestamp& from,
                                       const Timestamp& to) {
    // Day i of the table is from's day plus i. For [1 July, 1 August) dayCount is 31 and lastDay
    // is 31 July, so the head names one month; a to before from gives an empty table.
    const long long first = dayNumber(from);
    const long long dayCount = std::max(0LL, dayNumber(to) - first);
    std::vector<OneDay> days(static_cast<std::size_t>(dayCount));
    const Timestamp lastDay = addDays(dayOf(to), -1);
    const bool severalYears = from.year != lastDay.year;
    const bool severalMonths = severalYears || from.month != lastDay.month;

    out << label("Stundenabrechnung") << EOL << EOL;
    line(out, {label("Projekt:"), std::string(project.c_str())});
    if (severalMonths)
        line(out, {label("Zeitraum:"), formatDate(from) + '-' + formatDate(lastDay)});
    else
        line(out, {label("Monat:"), std::string(options_.monthName.c_str()) + ' ' + std::to_string(options_.year)});

    // period holds the hours per title within the period; untransferred holds the part of those
    // not yet marked as transferred.
    TitleHours period, untransferred;
    // None until a row counts: then no task, not even one without a project, is analysed.
    std::optional<int> projectId;
    std::optional<Timestamp> previousStart;
    // The rows come latest start first, so previousStart is the start of the next-later activity.
    for (const ActivityRow& row : rows_) {
        if (!row.start || !row.end) continue;
        Timestamp start = *row.start, end = *row.end;
        // With rounding, every row with both times is rounded and tracked, whatever its project,
        // before the project and period filter below.
        if (options_.rounding > 0) {
            start = roundedStart(start, options_.rounding);
            end = roundedEnd(end, options_.rounding);
            // No overlaps after rounding: the later activity keeps its start.
            if (previousStart && *previousStart < end) end = *previousStart;
            previousStart = start;
        }
        // Only rows of this project whose start, rounded where asked, lies in [from, to) count.
        if (!(row.projectName == project) || start < from || !(start < to)) continue;
        const double h = hoursBetween(start, end);
        // The first counted row fixes the project id that the analysis filters the tasks by.
        if (!projectId) projectId = row.projectID;
        // A row is booked on the day of its start, even when it ends on a later day.
        OneDay& day = days[static_cast<std::size_t>(dayNumber(start) - first)];
        // Hours of 0 mark an empty day: its first row sets the span, and later rows widen it to
        // the earliest start and the latest end.
        if (day.hours == 0) {
            day.start = start;
            day.end = end;
        } else {
            day.start = std::min(day.start, start);
            day.end = std::max(day.end, end);
        }
        day.hours += h;
        day.tasks.add(row.title, h);
        period.add(row.title, h);
        // A row with an empty Transfered mark is added to the actual effort below and counted for
        // the transfer check.
        if (row.transfered.isEmpty()) {
            untransferred.add(row.title, h);
            ++transferredRows_;
        }
    }

    out << EOL;
    line(out,
         {label("Tag"), label("Anfang"), label("Ende"), label("Pause(h)"), label("Zeit(h)"), label("T\xe4tigkeit")});
    double daySum = 0;
    for (long long i = 0; i < dayCount; ++i) {
        const OneDay& day = days[static_cast<std::size_t>(i)];
        // Days without hours are left out of the table.
        if (day.hours <= 0) continue;
        const Timestamp date = dateOfDayNumber(first + i);
        // The weekday counts on from from's weekday, modulo 7. The name gets the month only when
        // the period spans months and the year only when it spans years, for example "3. 7. "
        // after the weekday.
        std::string name = std::string(weekdayShortName(static_cast<int>((weekdayOf(from) + i) % 7))) + ' ' +
                           std::to_string(date.day) + ". ";
        if (severalMonths) name += std::to_string(date.month) + ". ";
        if (severalYears) name += std::to_string(date.year);
        std::ostringstream tasks;
        writeTaskHoursList(tasks, day);
        // The pause is the span from first start to last end minus the hours worked: 8:00 to 17:00
        // with 8.5 hours gives 0,50.
        line(out,
             {label(name), hourMinute(day.start), hourMinute(day.end),
              reportNumber(hoursBetween(day.start, day.end) - day.hours), reportNumber(day.hours), label(tasks.str())});
        daySum += day.hours;
    }
    // The three empty cells skip start, end and pause, so the sum stands under the hours.
    line(out, {label("Summe:"), "", "", "", reportNumber(daySum)});

    out << EOL << label("Projektanalyse") << EOL << EOL;
    line(out, {label("Soll"), label("Ist"), label("Diff."), label("Frei(%)"), label("Monat"), label("Aufgabe")});
    // In the order of the tasks' ids, the order of the table itself, whichever index finds them
    // (sorted by a value, so that no engine walks the whole table in key order instead).
    auto tasks = query(
        "select ID, PROJECT, TITLE, ACTEFFORT, ESTEFFORT, EFFORTUNIT, PERCENTCOMPLETED from\torvella "
        "where   (RECURRINGID is null or RECURRINGID <= 0) and (ESTEFFORT is not null and ESTEFFORT > 0) "
        "and USERID = :theUser order by ID + 0");
    tasks->ParamByName("theUser").AsInteger(options_.userId);
    // The estimate in hours: an EFFORTUNIT of "d" counts days of 8 hours, so 2 gives 16; any other
    // unit is taken as hours.
    auto soll = [&] {
        const double est = tasks->FieldByName("ESTEFFORT").AsFloat();
        return tasks->FieldByName("EFFORTUNIT").AsUtf8() == "d" ? est * 8 : est;
    };
    double sumSoll = 0, sumIst = 0, sumDiff = 0, sumMonat = 0;
    bool projection = false;
    // A task without a project never matches.
    auto ofProject = [&] {
        TField& project = tasks->FieldByName("PROJECT");
        return projectId && !project.IsNull() && project.AsInteger() == *projectId;
    };
    // The task query is opened once and walked twice, the second time from First for the
    // projection.
    for (tasks->Open(); !tasks->Eof(); tasks->Next()) {
        if (!ofProject()) continue;
        const vok::STRING title = tasks->FieldByName("TITLE").AsString();
        const double s = soll();
        // The actual effort is the stored ACTEFFORT plus this period's hours not yet transferred,
        // looked up by title.
        const double ist = tasks->FieldByName("ACTEFFORT").AsFloat() + untransferred.get(title);
        const double monat = period.get(title);
        line(out, {reportNumber(s), reportNumber(ist), reportNumber(s - ist), percentCell(s - ist, s),
                   reportNumber(monat), label(title.c_str())});
        // From here on, period holds each analysed title's actual effort, which the projection
        // reads instead of the period's hours.
        period.set(title, ist);
        // Kept for transfer: the task id, ACTEFFORT as read (the value the update checks) and the
        // new actual effort.
        efforts_.push_back({tasks->FieldByName("ID").AsInteger(), tasks->FieldByName("ACTEFFORT").AsFloat(), ist});
        // The projection is written only when at least one analysed task has a completion degree.
        projection = projection || !tasks->FieldByName("PERCENTCOMPLETED").IsNull();
        sumSoll += s;
        sumIst += ist;
        sumDiff += s - ist;
        sumMonat += monat;
    }
    line(out, {reportNumber(sumSoll), reportNumber(sumIst), reportNumber(sumDiff), percentCell(sumDiff, sumSoll),
               reportNumber(sumMonat), label("Summe")});
    if (!projection) {
        out << EOL << EOL;
        // Without one, the project part ends here and returns the period hours of the analysed
        // tasks.
        return sumMonat;
    }

    out << EOL << label("Projekterwartung") << EOL << EOL;
    line(out, {label("Soll"), label("Ist"), label("Grad(%)"), label("Neu"), label("Ver\xe4nd."), label("Aufgabe")});
    double pSoll = 0, pIst = 0, pNeu = 0;
    for (tasks->First(); !tasks->Eof(); tasks->Next()) {
        if (!ofProject() || tasks->FieldByName("PERCENTCOMPLETED").IsNull()) continue;
        const vok::STRING title = tasks->FieldByName("TITLE").AsString();
        const double s = soll();
        const double ist = period.get(title);
        const double grad = tasks->FieldByName("PERCENTCOMPLETED").AsFloat();
        // The new estimate from the degree: 10 hours at 25% gives 40. At 0% the remaining work is
        // taken as the full estimate, ist plus Soll.
        const double neu = grad == 0 ? ist + s : ist / grad * 100;
        line(out, {reportNumber(s), reportNumber(ist), reportNumber(grad), reportNumber(neu), percentCell(neu - s, s),
                   label(title.c_str())});
        pSoll += s;
        pIst += ist;
        pNeu += neu;
    }
    // Every task analysed here has an estimate above 0: pSoll is not 0.
    const double share = pNeu / pSoll * 100;
    // In the sum line the degree column is actual over new estimate, and the change column is the
    // new estimate as a percentage of the estimates, minus 100.
    line(out, {reportNumber(pSoll), reportNumber(pIst), percentCell(pIst, pNeu), reportNumber(pNeu),
               reportNumber(share - 100), label("Summe")});
    out << EOL << EOL;
    // At or under budget the note gives the share needed, for example 80,00 for a new estimate of
    // 16 against 20; over budget the warning gives the excess, for example 25,00 for 25 against
    // 20.
    if (pSoll >= pNeu)
        out << "\"Hinweis: Sie werden vsl. nur " << reportNumber(share) << "% ihres Budgets ben\xf6tigen.\"";
    else
        out << "\"Achtung: Sie werden vsl. Ihr Budget um " << reportNumber(share - 100) << "% nicht einhalten.\"";
    out << EOL << EOL << EOL;
    return sumMonat;
}

// The names of the projects with any of the user's activities starting in [from, to), each once,
// in the order the database returns them.
std::vector<vok::STRING> HoursReport::projectsOfPeriod(const Timestamp& from, const Timestamp& to) {
    auto q = query(
        "select\tdistinct project.name from\tproject, orvella, activities where\tactivities.StartTime >= "
        ":minDate and\tactivities.StartTime < :maxDate and\tactivities.task = orvella.id and\t"
        "orvella.userId = :theUser and\torvella.project = project.id ");
    q->ParamByName("minDate").AsTimestamp(from);
    q->ParamByName("maxDate").AsTimestamp(to);
    q->ParamByName("theUser").AsInteger(options_.userId);
    std::vector<vok::STRING> names;
    for (q->Open(); !q->Eof(); q->Next()) names.push_back(q->Fields(0).AsString());
    return names;
}

void HoursReport::write(std::ostream& out, const vok::STRING& project, const Timestamp& from, const Timestamp& to) {
    // A row that ends before it starts would count negative hours: it is left out, and named
    // at the end when it lies in the report's period and project.
    const bool all = project == "Alle";
    // The refused rows are collected before the erase below, which removes every such row whatever
    // its period or project, so that neither the tables nor the transfer count see it.
    for (const ActivityRow& row : rows_)
        if (endsBeforeItStarts(row) && !(*row.start < from) && *row.start < to && (all || row.projectName == project))
            refused_.push_back(row);
    std::erase_if(rows_, endsBeforeItStarts);
    // For "Alle" each project gets its own part, and the total adds up the period hours that each
    // part returns.
    if (all) {
        double total = 0;
        for (const vok::STRING& name : projectsOfPeriod(from, to)) total += writeProjectReport(out, name, from, to);
        out << "Gesamtaufwand:" << LS << reportNumber(total) << EOL << EOL << EOL;
    } else {
        writeProjectReport(out, project, from, to);
    }
    // The legend of the column heads, one quoted pair per line.
    static const char* const legend[][2] = {
        {"Soll", "Gesch\xe4tzter Gesamtaufwand f\xfcr Aufgabe (oder genehmigtes Budget) (h)"},
        {"Ist",
         "Tats\xe4"
         "chlicher Aufwand f\xfcr Aufgabe bisher (h)"},
        {"Diff", "Differenz (oder noch freies Budget) (h)"},
        {"Frei", "Anteil noch frei (%)"},
        {"Monat",
         "Tats\xe4"
         "chlicher Aufwand f\xfcr Aufgabe in diesem Monat (h)"},
        {"Grad", "Fertigstellungsgrad(%)"},
        {"Neu", "Neue Sch\xe4tzung"},
        {"Ver\xe4nd.",
         "Ver\xe4nderung gegen\xfc"
         "ber Sch\xe4tzung (%)"},
    };
    for (const auto& [name, meaning] : legend) line(out, {label(name), label(meaning)});
    out << EOL;
    // The refused rows follow the legend as day, start, end and title.
    if (!refused_.empty()) {
        out << label(
                   "Nicht ber\xfc"
                   "cksichtigt, Endezeit vor Startzeit:")
            << EOL;
        line(out, {label("Tag"), label("Anfang"), label("Ende"), label("Aufgabe")});
        for (const ActivityRow& row : refused_)
            line(out, {label(formatDate(*row.start)), hourMinute(*row.start), hourMinute(*row.end),
                       label(row.title.c_str())});
        out << EOL;
    }
    // The transfer comes after the whole text is written; a refusal there throws out of write.
    if (options_.transfer && !options_.readOnly) transfer(project, from, to);
}

// One line per refused row, both times to the second and the title converted to UTF-8; listedLines
// shapes the list that follows the count.
std::string HoursReport::refusedMessage() const {
    std::string rows;
    for (const ActivityRow& row : refused_)
        rows += formatDateAndTime(*row.start, Midnight::toTheSecond) + " bis " +
                formatDateAndTime(*row.end, Midnight::toTheSecond) + ": " + utf8OfAnsi(row.title.c_str()) + '\n';
    return std::to_string(refused_.size()) +
           " T\xc3\xa4tigkeit(en) enden vor ihrem Beginn und fehlen in der Stundenabrechnung:\n" + listedLines(rows);
}

void deleteActivities(int userId, const vok::STRING& project, const Timestamp& from, const Timestamp& to) {
    const bool all = project == "Alle";
    std::string sql =
        "delete from activities where  activities.startTime >= :minDate and    activities.endTime < :maxDate and    "
        "activities.endTime >= activities.startTime and "
        "activities.task in ( select orvella.id from   orvella where  orvella.userId = :theUser ";
    if (!all) sql += "and orvella.project = :selProject ";
    sql += ")";
    auto q = query(sql.c_str());
    q->ParamByName("minDate").AsTimestamp(from);
    q->ParamByName("maxDate").AsTimestamp(to);
    q->ParamByName("theUser").AsInteger(userId);
    // The project is looked up by its name; when no project has that name, the id 0 is bound.
    if (!all) {
        auto id = query("select project.id from project where project.name = :selProject");
        id->ParamByName("selProject").AsString(project);
        id->Open();
        q->ParamByName("selProject").AsInteger(id->IsEmpty() ? 0 : id->Fields(0).AsInteger());
    }
    q->ExecSQL();
}
