#pragma once
// A dBASE III table file as the organiser's PC software reads and writes it: a header with the
// field descriptions and the code page of its texts, fixed-width records. Written whole from
// memory, in Windows-1252; read whole, checking every size the file states before using it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/Timestamp.h"

struct DbfField {
    std::string name;  // at most 10 characters
    char type = 'C';   // 'C' text, 'D' date, 'N' number
    int length = 0;
    int decimals = 0;
};

// A value to store: nothing (blanks), a number, a date or Windows-1252 text.
using DbfValue = std::variant<std::monostate, double, Timestamp, std::string>;

class DbfWriter {
public:
    // lastUpdate goes into the header as the day the table was last written.
    DbfWriter(std::vector<DbfField> fields, const Timestamp& lastUpdate);
    // One value per field, in field order; a value that does not fit its field raises
    // std::length_error, text longer than the field is cut.
    void append(const std::vector<DbfValue>& values);
    // The whole file.
    std::string bytes() const;

private:
    std::vector<DbfField> fields_;
    Timestamp lastUpdate_;
    std::string records_;
    std::uint32_t count_ = 0;
};

class DbfReader {
public:
    // Reads the whole table; a file whose sizes do not add up, with a field of no length, or
    // whose texts are in a code page other than 437, 850 or 1252 raises Exception. A file that
    // ends before its last record does keeps the records it holds whole (see cutShort).
    explicit DbfReader(std::istream& in);

    const std::vector<DbfField>& fields() const { return fields_; }
    // Raises the damaged-file Exception naming the field unless the table has a field of that
    // name (without regard to case) whose type is one of `types` and, when `length` is not 0,
    // whose length is `length`.
    void requireField(const std::string& name, std::string_view types, int length = 0) const;
    // The records not marked deleted, each as the raw text of its fields.
    std::size_t recordCount() const { return records_.size(); }
    // Where the record stands in the file, counted from 1 (deleted records count).
    int recordNumber(std::size_t record) const { return numbers_[record]; }
    // True when the file ends before the last record its header announces.
    bool cutShort() const { return cutShort_; }
    // True when the field is unknown or holds nothing but blanks.
    bool blank(std::size_t record, const std::string& field) const;
    // The code page the header declares for the texts (1252 when it declares none).
    int codePage() const { return codePage_; }
    // Text as UTF-8, trailing blanks removed; the empty text for an unknown field.
    std::string text(std::size_t record, const std::string& field) const;
    // Nothing when the field is blank, unknown or holds no number or date.
    std::optional<double> number(std::size_t record, const std::string& field) const;
    std::optional<Timestamp> date(std::size_t record, const std::string& field) const;

private:
    const DbfField* field(const std::string& name) const;
    const std::string* cell(std::size_t record, const std::string& name) const;
    std::vector<DbfField> fields_;
    std::vector<std::vector<std::string>> records_;
    std::vector<int> numbers_;
    bool cutShort_ = false;
    int codePage_ = 1252;
};
