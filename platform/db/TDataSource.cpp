/*
 * Registers a data source with its dataset and passes each dataset event on to every link. When
 * the source is destroyed, it detaches from the dataset and tells each link to forget it.
 */
#include "platform/db/TDataSource.h"

#include <algorithm>

TDataSource::~TDataSource() {
    if (dataSet_) dataSet_->detach(*this);
    // Loops over a copy of links_, so a link that calls removeLink during the call does not
    // disturb the loop.
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->dataSourceGone();
}

void TDataSource::DataSet(TDataSet* dataSet) {
    if (dataSet_) dataSet_->detach(*this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->attach(*this);
    dataEvent(deDataSetChange);
}

void TDataSource::addLink(TDataLink& link) {
    if (std::find(links_.begin(), links_.end(), &link) == links_.end()) links_.push_back(&link);
}

void TDataSource::removeLink(TDataLink& link) { std::erase(links_, &link); }

void TDataSource::dataEvent(TDataEvent event) {
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->dataEvent(event);
}
