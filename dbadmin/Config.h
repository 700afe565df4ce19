#pragma once
// Named settings of a database in its config table (string and integer entries). The planner
// makes this module at start-up but binds it to no database and runs none of its queries.
#include "platform/db/TQuery.h"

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

private:
    TDatabase* database = nullptr;  // the database the queries run on; none until bound
};
