#pragma once
// Connects a dataset to whatever shows or follows it: data-aware controls, detail tables.
#include <vector>

#include "platform/db/TDataSet.h"

class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void dataEvent(TDataEvent event) = 0;
    // The data source is being destroyed; the link must forget it.
    virtual void dataSourceGone() = 0;
};

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet& dataSet) { DataSet(&dataSet); }
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;
    ~TDataSource();

    TDataSet* DataSet() const { return dataSet_; }
    void DataSet(TDataSet* dataSet);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

    void addLink(TDataLink& link);
    void removeLink(TDataLink& link);
    // Called by the dataset.
    void dataEvent(TDataEvent event);
    void dataSetGone() { dataSet_ = nullptr; }

private:
    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};
