#pragma once
// Work on an SQL database in a transaction of its own: committed when the work ends, rolled
// back when it raises. A transaction the caller opened is left to the caller.
#include "platform/db/TDatabase.h"

namespace vok::vcl {

template <class Work>
auto inOwnTransaction(TDatabase& database, Work work) {
    const bool own = database.IsSQLBased() && !database.InTransaction();
    if (own) database.StartTransaction();
    try {
        auto result = work();
        if (own) database.Commit();
        return result;
    } catch (...) {
        if (own && database.InTransaction()) database.Rollback();
        throw;
    }
}

}  // namespace vok::vcl
