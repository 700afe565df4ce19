// Progress of a long database operation (a table copy): the table in hand, its records so far,
// the records of the whole operation so far, and a log stream for its report. A subclass
// decides how the progress is shown.
#pragma once

#include <cstdint>
#include <ostream>

#include "vok/STRING.h"

namespace vok::vcl {

class ProgressLoger {
public:
    explicit ProgressLoger(std::ostream* logStream = nullptr) : log(logStream) {}
    ProgressLoger(const ProgressLoger&) = delete;
    ProgressLoger& operator=(const ProgressLoger&) = delete;
    // Virtual, so that a subclass owning a window is always taken down whole.
    virtual ~ProgressLoger() = default;

    virtual void showProgress() = 0;

    std::ostream* log = nullptr;
    STRING table;
    std::int32_t tableCount = 0;
    std::int32_t totalCount = 0;
};

}  // namespace vok::vcl
