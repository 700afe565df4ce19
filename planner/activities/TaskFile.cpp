/*
 * Writes the task file from one query: the user's non-recurring tasks with an estimate above 0,
 * each with its project name, ordered by end date and then by start date.
 */
#include "planner/activities/TaskFile.h"

#include <ostream>
#include <string>

#include "planner/core/PlannerDatabase.h"
#include "platform/db/TQuery.h"
#include "vok/STRING.h"
#include "vok/csv.h"

void writeTaskList(std::ostream& out, int userId, const char* lineEnd) {
    TQuery query;
    query.DatabaseName(plannerDatabaseName);
    query.SQL().Add(
        "select orvella.*, project.name as ProjectName from orvella left OUTER JOIN Project on "
        "(Project.ID = Orvella.Project) where (Orvella.recurringid is null or Orvella.recurringid <= 0) and "
        "(Orvella.estEffort is not null and Orvella.estEffort > 0) and Orvella.userId = :theUser "
        "order by Orvella.enddate, Orvella.startdate");
    query.ParamByName("theUser").AsInteger(userId);
    query.Open();
    out << "\"PROJECT\",\"TITLE\",\"ID\"" << lineEnd;
    for (; !query.Eof(); query.Next()) {
        out << vok::csvLabel(query.FieldByName("ProjectName").AsString()) << ','
            << vok::csvLabel(query.FieldByName("Title").AsString()) << ",\""
            << std::to_string(query.FieldByName("ID").AsInteger()) << '"' << lineEnd;
        // Each line is flushed as soon as it is written.
        out.flush();
    }
    query.Close();
}
