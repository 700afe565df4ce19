/*
 * Builds the statements that create the planner's tables for the SQLite or PostgreSQL driver, then
 * runs them in one transaction. The shared tables come first. After them each driver gets its own
 * orvella table, which differs in how a missing ID is filled, and its own case-insensitive unique
 * index on project names. `CreatePlannerTablesIfEmpty` creates the tables only when the connection
 * lists none.
 */
#include "platform/db/PlannerTables.h"

#include "platform/db/Exception.h"
#include "platform/db/NamedStatement.h"
#include "platform/db/TDatabase.h"

namespace {

// Accepted by both backends as they are.
const char* const kCommon[] = {
    "create table RECURRING (ID integer not null primary key, USERID integer, TITLE varchar(64), "
    "LOCATION varchar(64), DESCRIPTION varchar(255), COMMAND varchar(255), ALARMUNIT varchar(8), "
    "ALARMBEFORE integer, WIEDERHOLUNG integer, ZAEHLER integer, WOCHENTAG integer, MONATSTAG integer, "
    "MONAT integer, UHRZEITANFANG timestamp(3), DAUERTAGE integer, DAUERSTUNDEN timestamp(3), "
    "LETZTEREINTRAG timestamp(3))",
    "create table activities (ID integer not null primary key, TASK integer, STARTTIME timestamp(3), "
    "ENDTIME timestamp(3), TRANSFERED varchar(1))",
    "create table project (ID integer not null primary key, NAME varchar(64) not null)",
    "create table user_tab (ID integer not null primary key, TYPE integer, USERNAME varchar(64) not null, "
    "MD5_PASSWD varchar(32), LASTNAME varchar(255), FIRSTNAME varchar(255), DEPARTMENT integer, "
    "PERMISSIONS integer, LASTEXPORT integer, LASTTASK integer)",
    "create index USERNAME_IDX on user_tab (USERNAME)",
    "create table u_member (GROUP_ID integer, MEMBER_ID integer)",
    "create index U_MEMBER_GROUP_ID_IDX on u_member (GROUP_ID)",
    "create table u_rights (USER_ID integer, GROUP_ID integer)",
    "create unique index U_RIGHTS_IDX on u_rights (USER_ID, GROUP_ID)",
    "create table acls (ORVELLAR_ID integer not null, USER_ID integer not null, PERMISSIONS integer not null)",
    "create unique index ACLS_IDX on acls (ORVELLAR_ID, USER_ID)",
    "create table config (ENTRY_NAME varchar(64) not null primary key, STRING_VALUE varchar(255), "
    "INT_VALUE integer)",
};

// The columns of orvella after ID; the backends differ only in how ID gets its value
// when an insert gives none.
const char* const kOrvellaColumns =
    "USERID integer not null, STARTDATE timestamp(3) not null, ENDDATE timestamp(3) not null, "
    "ALARMDATE timestamp(3), PROJECT integer, ESTEFFORT float, ACTEFFORT float, EFFORTUNIT varchar(1), "
    "PERCENTCOMPLETED integer, REQUIREDTASK integer, TITLE varchar(64) not null, DESCRIPTION varchar(255), "
    "LOCATION varchar(64), COMMAND varchar(255), ALARMBEFORE integer, ALARMUNIT varchar(8), RECURRINGID integer)";

}  // namespace

// Order matters for PostgreSQL: the ID function is pushed before the orvella table whose default
// calls it, so creating the table can resolve it.
std::vector<std::string> plannerTableStatements(const std::string& driver) {
    std::vector<std::string> statements(std::begin(kCommon), std::end(kCommon));
    if (driver == "sqlite") {
        // INTEGER PRIMARY KEY is the rowid: an insert without ID takes the highest + 1.
        statements.push_back(std::string("create table orvella (ID integer not null primary key, ") + kOrvellaColumns);
        // NOCASE is built in, so other programs can still open the file.
        statements.push_back("create unique index ProjectNameIdx on project (NAME collate nocase)");
    } else if (driver == "postgresql") {
        // The highest ID + 1, as the programs compute their ids; a sequence would fall out of step.
        statements.push_back(
            "create function orvella_next_id() returns integer language plpgsql as "
            "'begin return (select coalesce(max(ID), 0) + 1 from orvella); end'");
        statements.push_back(std::string("create table orvella (ID integer not null primary key default "
                                         "orvella_next_id(), ") +
                             kOrvellaColumns);
        // An expression index on `lower(NAME)` makes names that differ only in letter case
        // collide, like SQLite's `nocase` collation.
        statements.push_back("create unique index ProjectNameIdx on project (lower(NAME))");
    } else {
        DatabaseError("Unknown database driver: " + driver);
    }
    return statements;
}

void CreatePlannerTables(TDatabase& db) {
    auto statements = plannerTableStatements(db.DriverName());
    // All or nothing: a failing statement rolls back the ones before it in the transaction, and
    // the same exception is rethrown to the caller.
    db.StartTransaction();
    try {
        // Each statement is run without parameters.
        for (const auto& sql : statements) executeNamed(db.connection(), sql, {}, {});
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

void CreatePlannerTablesIfEmpty(TDatabase& db) {
    // The check is for any table at all, so a database that already holds other tables is left
    // untouched even when the planner's tables are missing.
    if (db.connection().listTables().empty()) CreatePlannerTables(db);
}
