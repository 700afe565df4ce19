#pragma once
// A link to a data source that hands every event of its dataset to a function, and keeps
// its registration right when the source changes or goes away.
#include <functional>

#include "platform/db/TDataSource.h"

class DataLinkFn : public TDataLink {
public:
    explicit DataLinkFn(std::function<void(TDataEvent)> onEvent);
    DataLinkFn(const DataLinkFn&) = delete;
    DataLinkFn& operator=(const DataLinkFn&) = delete;
    ~DataLinkFn() override;

    TDataSource* DataSource() const { return source_; }
    // Links to source (none: unlinked) and reports deDataSetChange.
    void DataSource(TDataSource* source);
    // The source's dataset when it is open, else none.
    TDataSet* activeDataSet() const;
    // True while the dataset is in edit or insert state.
    bool editing() const;

    void dataEvent(TDataEvent event) override;
    void dataSourceGone() override;

private:
    TDataSource* source_ = nullptr;
    std::function<void(TDataEvent)> onEvent_;
};
