#pragma once
// One record on its way from a source table to a destination table: every column of the
// destination, by name, with the value it will be given (null where the source has no such
// column).
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"

namespace vok::vcl {

struct CopiedRecord {
    std::vector<std::string> names;
    std::vector<FieldValue> values;

    // The value of the column of that name (without regard to case); null pointer when the
    // destination has no such column.
    FieldValue* find(const std::string& name);
    const FieldValue* find(const std::string& name) const;
};

}  // namespace vok::vcl
