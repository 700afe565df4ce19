/*
 * Sets up the planner's connection and a query of a user's id, last export and last task, matched
 * by name in any case. open() points the connection at the given alias, opens the session, makes
 * an embedded database's folder, opens the connection, creates the tables on SQLite, and opens and
 * closes the user query once. close() shuts the connection before the session.
 */
#include "planner/PlannerDatabase.h"

#include <filesystem>

#include "vok/vcl/PlannerSchema.h"
#include "platform/db/TSession.h"

PlannerDatabase::PlannerDatabase() {
    theDatabase.DatabaseName(plannerDatabaseName);
    theDatabase.AliasName(mainAlias);
    theDatabase.LoginPrompt(false);
    theDatabase.TransIsolation(tiDirtyRead);
    activeUserQuery.DatabaseName(plannerDatabaseName);
    activeUserQuery.SQL().Add("select\tid, LastExport, LastTask");
    activeUserQuery.SQL().Add("from\tuser_tab");
    activeUserQuery.SQL().Add("where\tupper(username) = upper(:theUser)");
    activeUserQuery.UniDirectional(true);
}

void PlannerDatabase::open(const std::string& alias, const std::optional<std::string>& netFileDir) {
    if (netFileDir) Session().NetFileDir(*netFileDir);
    if (theDatabase.AliasName() != alias) theDatabase.AliasName(alias);  // an open connection keeps its alias
    Session().Open();
    // Must run before theDatabase.Open(), so that the SQLite file's folder exists when the file is
    // opened.
    prepareEmbeddedFile(alias);
    theDatabase.Open();
    if (theDatabase.DriverName() == "sqlite") vok::vcl::createPlannerTablesIfEmpty(theDatabase);
    activeUserQuery.ParamByName("theUser").AsUtf8("VOK");
    activeUserQuery.Open();
    activeUserQuery.Close();
}

// The folder of a new embedded database may not exist yet on a fresh machine.
void PlannerDatabase::prepareEmbeddedFile(const std::string& alias) {
    const AliasDefinition& definition = Session().alias(alias);
    // Other drivers, and aliases with no path, need no folder.
    if (definition.driver != "sqlite" || definition.path.empty()) return;
    // A failure to make the folder is dropped here; the open goes ahead either way.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(definition.path).parent_path(), ignored);
}

void PlannerDatabase::close() {
    theDatabase.Close();
    Session().Close();
}
