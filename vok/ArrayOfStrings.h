// A growable list of strings (a CSV line, a list of words).
#pragma once

#include "vok/Array.h"
#include "vok/STRING.h"

namespace vok {

class ArrayOfStrings : public Array<STRING, Allocator<STRING>> {
public:
    using Array<STRING, Allocator<STRING>>::Array;

    // Index of the last string that compares equal to value (STRING::compare), -1 when none.
    int findLast(const STRING& value) const;
};

}  // namespace vok
