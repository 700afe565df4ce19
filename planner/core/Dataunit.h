#pragma once
// The planner's application-wide data: the project table that the project dialog and the
// activity import edit, and the next id of a new activity.
#include <memory>

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTable.h"
#include "vok/STRING.h"

class TtheDataModule {
public:
    TtheDataModule();
    TtheDataModule(const TtheDataModule&) = delete;
    TtheDataModule& operator=(const TtheDataModule&) = delete;

    TTable ProjectTable;
    TDataSource ProjectSource{ProjectTable};
    TQuery ActivityMaxIdQuery;

    // The id of the project of that name (matched without regard to case), inserting a new
    // project when there is none. Opens the project table when it is closed.
    int findOrCreateProject(const vok::STRING& name);
    // The highest activity id + 1, or 1.
    int getNextActivityId();

    // A new project takes the highest id + 1.
    void ProjectTableAfterInsert(TDataSet& dataSet);
    // A project that appointments or tasks refer to is not deleted.
    void ProjectTableBeforeDelete(TDataSet& dataSet);

private:
    std::unique_ptr<TQuery> projectUseQuery_;
};
