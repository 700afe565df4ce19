/*
 * Wraps a piece of work in one transaction of a named database and ends it by commit or rollback
 * according to the work's result.
 */
#include "planner/core/ImportTransaction.h"

#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"

bool inOneTransaction(const std::string& databaseName, const std::function<bool()>& work) {
    TDatabase& database = Session().findDatabase(databaseName);
    database.StartTransaction();
    bool done = false;
    try {
        done = work();
    } catch (...) {
        // A failing rollback is swallowed, so that the work's own exception, rethrown below, is
        // the one that reaches the caller.
        try {
            database.Rollback();
        } catch (const Exception&) {
            // The connection is gone, and with it everything uncommitted.
        }
        throw;
    }
    if (done)
        database.Commit();
    else
        database.Rollback();
    return done;
}
