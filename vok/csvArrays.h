// Shared by the CSV reader's sources: shortening an array while keeping its storage, so that an
// array reused line after line does not allocate its elements again for every line.
#pragma once

#include <cstdint>

namespace vok::csv_detail {

template <class ArrayType>
void shortenTo(ArrayType& array, std::uint32_t count) {
    while (array.getCount() > count) array.removeElementAt(array.getCount() - 1);
}

}  // namespace vok::csv_detail
