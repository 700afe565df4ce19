// CSV records: one line's values paired with the names of a header line.
#include <algorithm>
#include <istream>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"
#include "vok/csv.h"
#include "vok/csvArrays.h"

namespace vok {

namespace {

// Lays `header` over the record's own slots, so a record reused line after line keeps its
// storage (the slots of a longer previous header are dropped), and lets putValue(value, i) fill
// the value of each name that has one; the others get empty strings.
template <class PutValue>
int pairWithHeader(const ArrayOfStrings& header, std::uint32_t valueCount, FieldSet& record, PutValue putValue) {
    const std::uint32_t names = header.getCount();
    const std::uint32_t paired = std::min(names, valueCount);
    csv_detail::shortenTo(record, names);
    for (std::uint32_t i = 0; i < names; ++i) {
        Named_Field& field = record.getOrCreateElement(i);
        field.name.assign(header[i]);  // shares the header's string; nothing to do when it already does
        if (i < paired) {
            putValue(field.value, i);
        } else {
            field.value.setString(STRING());
        }
    }
    return static_cast<int>(paired);
}

}  // namespace

int makeFieldSet(const ArrayOfStrings& header, const ArrayOfStrings& values, FieldSet& record) {
    return pairWithHeader(header, values.getCount(), record, [&](DynamicVar& value, std::uint32_t i) {
        if (values[i].getCharset() != CHARSET_UNKNOWN) {
            // A value already marked (UTF-8 or OEM as well) keeps its mark instead of being taken for
            // Windows-1252; the line's strings are shared, not copied.
            value.setString(values[i]);
        } else {
            STRING detected = values[i];
            detected.detectCharset();
            value.setString(std::move(detected));
        }
    });
}

STRING csvFieldText(const FieldSet& record, const char* name) {
    const int at = record.findField(name);
    return at < 0 ? STRING() : record[static_cast<std::uint32_t>(at)].value.toString();
}

namespace {

// The values of one line are read into storage kept per thread and then swapped into the record,
// whose previous values come back to be filled by the next line: reading a file record by record
// then neither allocates nor counts references for every field. Per thread, because readers on
// several threads must not share it; within a thread one call uses it at a time, and what it
// still holds afterwards are only strings of its own (shared by count, if at all).
ArrayOfStrings& lineValues() {
    thread_local ArrayOfStrings values;
    return values;
}

int pairLineValues(const ArrayOfStrings& header, ArrayOfStrings& values, FieldSet& record) {
    return pairWithHeader(header, values.getCount(), record,
                          [&](DynamicVar& value, std::uint32_t i) { value.swapString(values[i]); });
}

}  // namespace

int readCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record, CSVEscape escape) {
    ArrayOfStrings& values = lineValues();
    readCSVLine(in, values, 0, escape);
    return pairLineValues(header, values, record);
}

CSVLine nextCSVRecord(std::istream& in, const ArrayOfStrings& header, FieldSet& record, CSVLastLine lastLine,
                      CSVEscape escape) {
    ArrayOfStrings& values = lineValues();
    const CSVLine line = nextCSVLine(in, values, lastLine, escape);
    pairLineValues(header, values, record);
    return line;
}

}  // namespace vok
