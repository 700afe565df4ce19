#include "planner/core/ImportTransaction.h"

#include "planner/core/PlannerDatabase.h"
#include "platform/db/Exception.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"

bool inOneTransaction(const std::function<bool()>& work) {
    TDatabase& database = Session().findDatabase(plannerDatabaseName);
    database.StartTransaction();
    bool done = false;
    try {
        done = work();
    } catch (...) {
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
