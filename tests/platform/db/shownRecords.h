#pragma once
// The number of records a grid over the dataset shows once it has read them all.
#include "platform/db/TDataSet.h"

inline int shownRecords(TDataSet& dataSet) {
    dataSet.FetchAll();
    return dataSet.BufferCount();
}
