// CSV records: one line's values paired with the names of a header line.
#include <algorithm>
#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"

namespace vok {

int makeFieldSet(const ArrayOfStrings& header, const ArrayOfStrings& values, FieldSet& record) {
  record.clear();
  const std::uint32_t names = header.getCount();
  const std::uint32_t paired = std::min(names, values.getCount());
  for (std::uint32_t i = 0; i < names; ++i) {
    Named_Field field;
    field.name = header[i];
    if (i < paired) {
      // The value shares the line's string. Only text of unknown character set is detected; a
      // value already marked (UTF-8 or OEM) keeps its mark instead of being taken for Windows-1252.
      STRING value = values[i];
      if (value.getCharset() == CHARSET_UNKNOWN) value.detectCharset();
      field.value.setString(value);
    } else {
      field.value.setString(STRING());
    }
    record.push(std::move(field));
  }
  return static_cast<int>(paired);
}

int readCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record,
                  CSVEscape escape) {
  ArrayOfStrings values;
  readCSVLine(in, values, 0, escape);
  return makeFieldSet(header, values, record);
}

}  // namespace vok
