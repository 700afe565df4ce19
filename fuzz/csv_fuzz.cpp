// The CSV reader on arbitrary bytes: a header line, then records paired with it.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto escape = size > 0 && (data[0] & 1) != 0 ? vok::CSVEscape::None : vok::CSVEscape::Backslash;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header, 0, escape);
    vok::FieldSet record;
    for (int records = 0; in.good() && records < 100000; ++records) vok::readCSVRecord(in, header, record, escape);
    return 0;
}
