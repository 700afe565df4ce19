/*
 * Sets up the project table and the max-id query on the planner connection, and wires the table's
 * events: an inserted project gets its id, a delete is refused while rows of orvella refer to the
 * project, and every post or delete notes a task list change. findOrCreateProject walks the table
 * for a name and inserts a project when none matches. getNextActivityId reads the highest activity
 * id.
 */
#include "planner/core/Dataunit.h"

#include "planner/core/PlannerDatabase.h"
#include "planner/core/TaskListChanges.h"
#include "platform/db/Exception.h"
#include "platform/users/rights.h"
#include "platform/users/users.h"

TtheDataModule::TtheDataModule() {
    ProjectTable.DatabaseName(plannerDatabaseName);
    ProjectTable.TableName("project.db");
    ProjectTable.IndexName("ProjectNameIdx");
    TField& id = ProjectTable.AddField("ID", ftInteger);
    id.Required(true);
    id.Visible(false);
    TField& name = ProjectTable.AddField("NAME", ftString, 64);
    name.Required(true);
    name.DisplayLabel("Name");
    ProjectTable.AfterInsert = [this](TDataSet& ds) { ProjectTableAfterInsert(ds); };
    ProjectTable.BeforeDelete = [this](TDataSet& ds) { ProjectTableBeforeDelete(ds); };
    // A project's name is part of every task list entry of its tasks.
    ProjectTable.AfterPost = [](TDataSet&) { noteTaskListChange(); };
    ProjectTable.AfterDelete = [](TDataSet&) { noteTaskListChange(); };

    ActivityMaxIdQuery.DatabaseName(plannerDatabaseName);
    ActivityMaxIdQuery.SQL().Add("select max(id) from activities");
}

int TtheDataModule::findOrCreateProject(const vok::STRING& name) {
    if (!ProjectTable.Active()) ProjectTable.Open();
    // Names are unique without regard to case, so "alpha" finds "Alpha" rather than failing
    // on the unique index.
    const vok::CI_STRING wanted(vok::vcl::windows1252WherePossible(name));
    bool found = false;
    // A linear scan over all projects; on a match the cursor stays on that record, so the ID read
    // at the end is the match's.
    for (ProjectTable.First(); !ProjectTable.Eof(); ProjectTable.Next()) {
        if (wanted == ProjectTable.FieldByName("NAME").AsString()) {
            found = true;
            break;
        }
    }
    if (!found) {
        // The ID read below is the one ProjectTableAfterInsert gave the new record when it was
        // inserted.
        ProjectTable.Insert();
        ProjectTable.FieldByName("NAME").AsString(name);
        ProjectTable.Post();
    }
    return ProjectTable.FieldByName("ID").AsInteger();
}

int TtheDataModule::getNextActivityId() {
    ActivityMaxIdQuery.Open();
    // No row gives 1; otherwise the maximum plus one, so a highest id of 41 gives 42.
    const int next = ActivityMaxIdQuery.Eof() ? 1 : ActivityMaxIdQuery.Fields(0).AsInteger() + 1;
    ActivityMaxIdQuery.Close();
    return next;
}

void TtheDataModule::ProjectTableAfterInsert(TDataSet& dataSet) {
    dataSet.FieldByName("ID").AsInteger(vok::vcl::getNextId(dataSet.DatabaseName(), "project", "ID"));
}

void TtheDataModule::ProjectTableBeforeDelete(TDataSet& dataSet) {
    // The usage query is built on the first delete and reused for every later one.
    if (!projectUseQuery_) {
        projectUseQuery_ = std::make_unique<TQuery>();
        projectUseQuery_->DatabaseName(plannerDatabaseName);
        projectUseQuery_->SQL().Add("select count(*) from orvella where project = :theProject");
    }
    projectUseQuery_->ParamByName("theProject").AsInteger(dataSet.FieldByName("ID").AsInteger());
    projectUseQuery_->Open();
    const int uses = projectUseQuery_->Fields(0).AsInteger();
    projectUseQuery_->Close();
    // The exception stops the delete when any orvella row names this project's id.
    if (uses != 0) throw Exception("Datensatz kann nicht gelöscht werden.\nEs gibt Aufgaben zu diesem Projekt!");
}
