/*
 * The constructor takes both scroll handlers out of the dataset, leaving them empty, and disables
 * its controls. restore() puts both back exactly once, guarded by ended_, whichever of end() and
 * the destructor reaches it first.
 */
#include "platform/db/DataSetWalk.h"

#include <utility>

DataSetWalk::DataSetWalk(TDataSet& dataSet)
    : ds_(dataSet), before_(std::exchange(ds_.BeforeScroll, {})), after_(std::exchange(ds_.AfterScroll, {})) {
    ds_.DisableControls();
}

DataSetWalk::~DataSetWalk() {
    if (!ended_) restore();
}

void DataSetWalk::restore() {
    ended_ = true;
    ds_.BeforeScroll = std::move(before_);
    ds_.AfterScroll = std::move(after_);
    ds_.EnableControls();
}

void DataSetWalk::end() {
    if (ended_) return;
    restore();
    if (ds_.AfterScroll && ds_.Active() && !ds_.IsEmpty()) ds_.AfterScroll(ds_);
}

void walkRecords(TDataSet& dataSet, const std::function<void()>& each) {
    DataSetWalk walk(dataSet);
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) each();
    walk.end();
}
