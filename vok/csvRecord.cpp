// CSV records: one line's values paired with the names of a header line.
#include <algorithm>
#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/csvArrays.h"

namespace vok {

int makeFieldSet(const ArrayOfStrings& header, const ArrayOfStrings& values, FieldSet& record) {
  // The fields are written over the record's own slots, so a record reused line after line keeps
  // its storage; the slots of a longer previous header are dropped.
  const std::uint32_t names = header.getCount();
  const std::uint32_t paired = std::min(names, values.getCount());
  csv_detail::shortenTo(record, names);
  for (std::uint32_t i = 0; i < names; ++i) {
    Named_Field& field = record.getOrCreateElement(i);
    field.name.assign(header[i]);  // shares the header's string; nothing to do when it already does
    if (i >= paired) {
      field.value.setString(STRING());
    } else if (values[i].getCharset() != CHARSET_UNKNOWN) {
      // A value already marked (UTF-8 or OEM as well) keeps its mark instead of being taken for
      // Windows-1252; the line's strings are shared, not copied.
      field.value.setString(values[i]);
    } else {
      STRING value = values[i];
      value.detectCharset();
      field.value.setString(value);
    }
  }
  return static_cast<int>(paired);
}

int readCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record,
                  CSVEscape escape) {
  // The values' storage is kept per thread from record to record.
  thread_local ArrayOfStrings values;
  readCSVLine(in, values, 0, escape);
  return makeFieldSet(header, values, record);
}

}  // namespace vok
