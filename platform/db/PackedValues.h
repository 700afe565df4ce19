#pragma once
// The values of one buffered record packed into one block: per value a tag byte, then its bytes
// (8 for a number, 9 for an ordinary date-time, the length and the bytes for a text). A record read
// for a list takes about a third of the room its values take one by one.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/db/FieldValue.h"

class PackedValues {
public:
    PackedValues() = default;
    explicit PackedValues(const std::vector<FieldValue>& values);

    // The value of one column; null past the last.
    FieldValue at(std::size_t column) const;
    std::vector<FieldValue> unpack() const;

private:
    std::unique_ptr<unsigned char[]> bytes_;  // the count of values, then the values
};
