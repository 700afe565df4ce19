#pragma once
// Walking a dataset for a computation without dragging along what follows it: during the walk
// the controls on the dataset hear nothing and its scroll handlers are held back, so each step
// costs only the step; at the end the controls are told everything changed and the handlers
// hear once of the record the walk left the dataset on, as after one move.
#include <functional>

#include "platform/db/TDataSet.h"

class DataSetWalk {
public:
    explicit DataSetWalk(TDataSet& dataSet);
    DataSetWalk(const DataSetWalk&) = delete;
    DataSetWalk& operator=(const DataSetWalk&) = delete;
    // Without end() (the walk failed) the controls and handlers are back, and the handlers
    // hear nothing.
    ~DataSetWalk();
    // Restores the controls and the handlers, then runs AfterScroll when the dataset stands on
    // a record.
    void end();

private:
    void restore();
    TDataSet& ds_;
    TDataSetNotifyEvent before_, after_;
    bool ended_ = false;
};

// Runs `each` on every record from the first to the last, as one quiet walk.
void walkRecords(TDataSet& dataSet, const std::function<void()>& each);
