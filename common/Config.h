#pragma once
// Named settings of a database in its config table (string and integer entries). The
// administration program keeps the schema version there ("dbVersion"). The planner makes this
// module at start-up but binds it to no database and runs none of its queries.
#include "platform/db/TQuery.h"
#include "vok/ArrayOfStrings.h"
#include "vok/STRING.h"

namespace vok::vcl {
class DatabaseSchema;
}

class TDatabase;

class TConfigDataModule {
public:
    TConfigDataModule();
    TConfigDataModule(const TConfigDataModule&) = delete;
    TConfigDataModule& operator=(const TConfigDataModule&) = delete;

    TQuery deleteSQL;
    TQuery selectStringSQL;
    TQuery selectIntSQL;
    TQuery updateStringSQL;
    TQuery insertStringSQL;
    TQuery updateIntSQL;
    TQuery insertIntSQL;

    // Makes the queries run on this database; null leaves them bound to none.
    void setDatabase(TDatabase* database);
    // The entry's integer (a null value reads as 0), or the default when there is no such row,
    // no config table or no connection. Only a config table another program holds locked
    // beyond the connection's lock time-out raises (ELockTimeout): that is no absence.
    int readInteger(const vok::STRING& name, int defaultValue);
    // Stores the entry's integer, inserting the row when it is missing; raises the layer's error.
    void writeInteger(const vok::STRING& name, int value);
    // Removes every row of every table of the database that the schema holds, dependents
    // first, and keeps the schema version (-1 when the database had none); the names of the
    // database's other tables, which keep their rows.
    vok::ArrayOfStrings emptyDatabase(TDatabase* database, const vok::vcl::DatabaseSchema& schema);

private:
    TDatabase* database = nullptr;  // the database the queries run on; none until bound
};
