/*
 * Configures the planner's connection, on the main alias until open names another, and a probe
 * query on user_tab. open sets up the session first, then the connection, then prepares an SQLite
 * database, and last runs the probe.
 */
#include "planner/core/PlannerDatabase.h"

#include "platform/db/TSession.h"
#include "common/PlannerSchema.h"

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
    theDatabase.Open();
    if (theDatabase.DriverName() == "sqlite") vok::vcl::preparePlannerDatabase(theDatabase);
    activeUserQuery.ParamByName("theUser").AsUtf8("VOK");
    // Opening the query runs it against user_tab once during open; its rows are not read.
    activeUserQuery.Open();
    activeUserQuery.Close();
}

void PlannerDatabase::close() {
    theDatabase.Close();
    Session().Close();
}
