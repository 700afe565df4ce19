#pragma once
// Importing the recorder's activity file: each start record gives the interval from its own
// time to the time of the next record (another start or a stop); an interval already in the
// list is counted as present, any other inserted. Per-record errors are counted, not raised.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "planner/ActivityData.h"

class ActivityFileImport {
public:
    // Inserts one activity; whatever it raises counts as one error.
    using Insert = std::function<void(int task, const Timestamp& start, const Timestamp& end)>;

    // `known`: the activity list as it stood before the import.
    ActivityFileImport(std::vector<ActivityRow> known, Insert insert);

    // Reads the header line and the records up to the end of the input (a last line without a
    // line end is not read). An ID that is no decimal integer raises the library's
    // numeric-format error; rows inserted before it stay. Returns the report in Windows-1252.
    std::string run(std::istream& in);

    int created = 0, present = 0, errors = 0;

private:
    bool isKnown(int task, const Timestamp& start, const Timestamp& end) const;
    bool insert(int task, const Timestamp& start, const Timestamp& end);

    std::vector<ActivityRow> known_;
    Insert insert_;
};
