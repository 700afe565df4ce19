/*
 * Configures a database from the connector; connect also opens it, with setUp as its shared first
 * step.
 */
#include "platform/schema/DBconnector.h"

#include "platform/db/TDatabase.h"

namespace vok::vcl {

TDatabase* DBconnector::connect(TDatabase* database, bool exclusive) const {
    setUp(*database, exclusive);
    database->Open();
    return database;
}

void DBconnector::setUp(TDatabase& database, bool exclusive) const {
    const std::string aliasName = alias.toStdString();
    database.AliasName(aliasName);
    database.DatabaseName(aliasName + "theDatabase");
    // An empty user or password leaves any value already in the parameters untouched.
    if (!user.isEmpty()) database.Params().SetValue("USER NAME", user.toStdString());
    if (!password.isEmpty()) {
        database.Params().SetValue("PASSWORD", password.toStdString());
        // Only a known password turns the prompt off; a user name alone still leaves the prompt
        // on.
        database.LoginPrompt(false);
    }
    database.Exclusive(exclusive);
}

}  // namespace vok::vcl
