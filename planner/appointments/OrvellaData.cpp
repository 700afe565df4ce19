/*
 * Builds the list statements of the appointment list and runs its two one-off statements against
 * the planner database. listStatement gives the SQL text for a filter, which the list window puts
 * into its own query and reads in the order listOrder gives. deleteOldEntries and lastExport each
 * fill a query through the local statement helper, bind the user and run it. The Dates and Tasks
 * filters split the rows by recurringid and estEffort, and All adds no condition beyond the user.
 */
#include "planner/appointments/OrvellaData.h"

#include <memory>

#include "planner/core/TaskListChanges.h"
#include "platform/db/TQuery.h"

namespace {

// Gives a fresh query on the named database with each line appended to its SQL in the given order;
// the caller owns it and sets its parameters before running it.
std::unique_ptr<TQuery> statement(const std::string& databaseName, std::initializer_list<const char*> lines) {
    auto query = std::make_unique<TQuery>();
    query->DatabaseName(databaseName);
    for (const char* line : lines) query->SQL().Add(line);
    return query;
}

}  // namespace

// Every statement joins Project so that each row carries ProjectName, as a left outer join so
// entries without a project still appear; its ORDER BY matches the first four keys of listOrder.
const char* listStatement(ListFilter filter) {
    switch (filter) {
        case ListFilter::Dates:
            return "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on (Project.ID "
                   "= "
                   "Orvella.Project) where ((Orvella.recurringid is not null or Orvella.recurringid > 0) or "
                   "(Orvella.estEffort is null or Orvella.estEffort = 0)) and Orvella.userId = :theUser order by "
                   "Orvella.enddate, Orvella.startdate, project.name, Orvella.title";
        case ListFilter::Tasks:
            return "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on (Project.ID "
                   "= "
                   "Orvella.Project) where (Orvella.recurringid is null or Orvella.recurringid <= 0) and "
                   "(Orvella.estEffort is not null and Orvella.estEffort > 0) and Orvella.userId = :theUser order by "
                   "Orvella.enddate, Orvella.startdate, project.name, Orvella.title";
        case ListFilter::All:
            // All leaves the switch for the unfiltered statement below, and so does any value
            // outside the enum.
            break;
    }
    return "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on (Project.ID = "
           "Orvella.Project) where Orvella.userId = :theUser order by Orvella.enddate, Orvella.startdate, "
           "project.name, Orvella.title";
}

// Each key gives the column as the SQL names it and the field it is read back from; the third
// value is true only for the project name, the one column from the joined table.
std::vector<OrderKey> listOrder() {
    return {{"Orvella.enddate", "ENDDATE", false},
            {"Orvella.startdate", "STARTDATE", false},
            {"project.name", "ProjectName", true},
            {"Orvella.title", "TITLE", false},
            {"Orvella.id", "ID", false}};
}

long deleteOldEntries(const std::string& databaseName, int userId, const Timestamp& today) {
    // Written without an alias for the deleted table: not every backend accepts one there.
    auto query =
        statement(databaseName, {"delete from orvella where orvella.userId = :theUser and orvella.EndDate < :today",
                                 "and not exists (select * from activities a where a.task = orvella.id)"});
    query->ParamByName("theUser").AsInteger(userId);
    query->ParamByName("today").AsTimestamp(today);
    query->ExecSQL();
    // The task list is told of a change only when at least one row went; a delete that removed
    // nothing leaves it alone.
    if (query->RowsAffected() > 0) noteTaskListChange();
    return query->RowsAffected();
}

int lastExport(const std::string& databaseName, int userId) {
    // Built on the first call with that call's databaseName; later calls reuse it and do not read
    // their databaseName.
    static const std::unique_ptr<TQuery> query =
        statement(databaseName, {"select\tLastExport from\tuser_tab where\tid = :theID"});
    query->ParamByName("theID").AsInteger(userId);
    query->Open();
    // No row gives 0, and the query is closed again so that the next call can bind another user
    // and reopen it.
    const int value = query->Eof() ? 0 : query->Fields(0).AsInteger();
    query->Close();
    return value;
}
