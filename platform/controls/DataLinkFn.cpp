/*
 * Keeps a TDataLink registered with at most one source at a time. Each event goes to the stored
 * function, as does deDataSetChange when the link is moved or loses its source.
 */
#include "platform/controls/DataLinkFn.h"

DataLinkFn::DataLinkFn(std::function<void(TDataEvent)> onEvent) : onEvent_(std::move(onEvent)) {}

DataLinkFn::~DataLinkFn() {
    if (source_) source_->removeLink(*this);
}

void DataLinkFn::DataSource(TDataSource* source) {
    if (source_) source_->removeLink(*this);
    source_ = source;
    if (source_) source_->addLink(*this);
    dataEvent(deDataSetChange);
}

TDataSet* DataLinkFn::activeDataSet() const {
    TDataSet* ds = source_ ? source_->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

bool DataLinkFn::editing() const {
    TDataSet* ds = activeDataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

void DataLinkFn::dataEvent(TDataEvent event) {
    if (onEvent_) onEvent_(event);
}

void DataLinkFn::dataSourceGone() {
    // The source is going away. Clearing it first keeps the destructor from calling removeLink on
    // it.
    source_ = nullptr;
    if (onEvent_) onEvent_(deDataSetChange);
}
