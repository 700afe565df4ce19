#pragma once
// What a table copy reports to: a log stream for its lines and a progress display.
#include <ostream>

#include "vok/STRING.h"

namespace vok::vcl {

class ProgressLoger {
public:
    ProgressLoger() = default;
    ProgressLoger(const ProgressLoger&) = delete;
    ProgressLoger& operator=(const ProgressLoger&) = delete;
    // Virtual, so that a logger owning its display is released through this type too.
    virtual ~ProgressLoger() = default;

    // Shows table, tableCount and totalCount; called at the start of each table and after
    // every 1000 records.
    virtual void showProgress() = 0;

    std::ostream* log = nullptr;
    STRING table;        // the table being copied
    int tableCount = 0;  // records of that table so far
    int totalCount = 0;  // records of the whole copy so far
};

}  // namespace vok::vcl
