/*
 * Writes and reads dBASE III tables. DbfWriter formats each appended record into fixed-width cells
 * at once and keeps them as bytes. bytes() then only has to put the header and field descriptors
 * before them and the end mark after. DbfReader takes the whole stream into memory and checks the
 * header's sizes against each other and against the file. It then settles the code page and splits
 * every record not marked deleted into raw cell texts; the typed getters decode a cell only when
 * asked.
 */
#include "planner/exchange/DbfTable.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <istream>
#include <iterator>
#include <stdexcept>

#include "planner/core/ActivityTimes.h"
#include "planner/exchange/ExchangeText.h"
#include "platform/db/Exception.h"
#include "vok/formatDateTime.h"

namespace {

// The fixed header and each field descriptor are 32 bytes. One 0x0D byte ends the descriptors, so
// a header with five fields is 32 + 5 × 32 + 1 = 193 bytes.
constexpr std::size_t headerSize = 32;
constexpr std::size_t descriptorSize = 32;
constexpr char headerEnd = 0x0D;
constexpr char fileEnd = 0x1A;
// Where the header names the code page of the texts, by the number of a language driver.
constexpr std::size_t languageDriverAt = 29;
constexpr char windows1252Driver = 0x03;

// The code page a language driver stands for; 0 for a driver we know nothing of.
int codePageOfDriver(unsigned char driver) {
    struct Driver {
        unsigned char driver;
        int codePage;
    };
    static constexpr Driver drivers[] = {
        {0x00, 1252},  // none declared: the organiser's software and older planners write Windows-1252
        {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x26, 866},  {0x57, 1252},
        {0x64, 852},  {0x65, 866},  {0x66, 865},  {0x67, 861},   {0x6A, 737},  {0x6B, 857},
        {0x78, 950},  {0x79, 949},  {0x7A, 936},  {0x7B, 932},   {0x7C, 874},  {0xC8, 1250},
        {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
    };
    for (const Driver& d : drivers)
        if (d.driver == driver) return d.codePage;
    return 0;
}

// The code page of the file's texts; raises Exception naming it when it is none we read.
int readCodePage(unsigned char driver) {
    const int codePage = codePageOfDriver(driver);
    // Only these three code pages are accepted. A driver that maps to any other code page, or to
    // none, ends the read with a message naming the code page or the driver byte in hex.
    if (codePage == 437 || codePage == 850 || codePage == 1252) return codePage;
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", driver);
    throw Exception(codePage != 0 ? "Die dBASE-Datei ist in der Codepage " + std::to_string(codePage) +
                                        " geschrieben; gelesen werden nur die Codepages 437, 850 und 1252."
                                  : std::string("Die dBASE-Datei nennt einen unbekannten Sprachtreiber (") + hex +
                                        "); gelesen werden nur die Codepages 437, 850 und 1252.");
}

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Bytes are combined from the highest address down, so the pair 0xC1 0x00 gives 193.
std::uint32_t getLittleEndian(const std::string& in, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

// The number is written with exactly field.decimals decimals and right-aligned with leading
// blanks. For example, 1435 in a field of length 20 with 4 decimals becomes "1435.0000" after 11
// blanks. A number longer than the field, or beyond the 64-character buffer, raises
// std::length_error.
std::string formatNumber(double value, const DbfField& field) {
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, field.decimals);
    const std::size_t n = static_cast<std::size_t>(end - digits);
    if (error != std::errc() || n > static_cast<std::size_t>(field.length))
        throw std::length_error("The number does not fit the field " + field.name);
    return std::string(static_cast<std::size_t>(field.length) - n, ' ') + std::string(digits, n);
}

std::string dateCell(const Timestamp& t) {
    // The yyyymmdd form only fills eight characters when the year has four digits.
    if (t.year < 1 || t.year > 9999) throw std::length_error("The year does not fit a date field");
    return vok::formatDateTime("yyyymmdd", t);
}

std::string formatCell(const DbfValue& value, const DbfField& field) {
    const std::size_t width = static_cast<std::size_t>(field.length);
    std::string cell;
    if (const double* d = std::get_if<double>(&value))
        cell = formatNumber(*d, field);
    else if (const Timestamp* t = std::get_if<Timestamp>(&value))
        cell = dateCell(*t);
    else if (const std::string* s = std::get_if<std::string>(&value))
        cell = s->substr(0, width);
    // A monostate value leaves the cell empty, so it becomes all blanks. Text is cut first and
    // then padded to the field's width.
    cell.resize(width, ' ');
    return cell;
}

// `what` names the part of the file at fault, when one can be named.
[[noreturn]] void damaged(const std::string& what = {}) {
    throw Exception(what.empty() ? "Die dBASE-Datei ist beschädigt."
                                 : "Die dBASE-Datei ist beschädigt (" + what + ").");
}

// Only blanks are trimmed, from both ends; all blanks gives the empty text.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

DbfWriter::DbfWriter(std::vector<DbfField> fields, const Timestamp& lastUpdate)
    : fields_(std::move(fields)), lastUpdate_(lastUpdate) {}

void DbfWriter::append(const std::vector<DbfValue>& values) {
    // The leading blank is the deletion mark of a record that is not deleted. Values missing at
    // the end of `values` become blank cells.
    std::string record(1, ' ');
    for (std::size_t i = 0; i < fields_.size(); ++i)
        record += formatCell(i < values.size() ? values[i] : DbfValue{}, fields_[i]);
    records_ += record;
    ++count_;
}

std::string DbfWriter::bytes() const {
    // The deletion mark plus every field's length. It must equal what a reader adds up from the
    // descriptors.
    std::size_t recordSize = 1;
    for (const DbfField& f : fields_) recordSize += static_cast<std::size_t>(f.length);
    std::string out;
    out += '\x03';  // dBASE III without memo file
    // The header keeps the years since 1900 in one byte, then the month and day.
    out += static_cast<char>((lastUpdate_.year - 1900) & 0xFF);
    out += static_cast<char>(lastUpdate_.month);
    out += static_cast<char>(lastUpdate_.day);
    putLittleEndian(out, count_, 4);
    putLittleEndian(out, static_cast<std::uint32_t>(headerSize + descriptorSize * fields_.size() + 1), 2);
    putLittleEndian(out, static_cast<std::uint32_t>(recordSize), 2);
    // The 12 bytes written so far plus these 20 make the 32-byte header. Only then does the
    // language driver at offset 29 exist to be set.
    out.append(20, '\0');
    out[languageDriverAt] = windows1252Driver;
    for (const DbfField& f : fields_) {
        // Names are cut to 10 characters and padded with zero bytes to the 11 bytes of the
        // descriptor's name.
        std::string name = f.name.substr(0, 10);
        name.resize(11, '\0');
        out += name;
        out += f.type;
        out.append(4, '\0');
        out += static_cast<char>(f.length);
        out += static_cast<char>(f.decimals);
        out.append(14, '\0');
    }
    out += headerEnd;
    out += records_;
    out += fileEnd;
    return out;
}

DbfReader::DbfReader(std::istream& in) {
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file shorter than the header plus the terminator cannot hold the fields read below.
    if (file.size() < headerSize + 1) damaged();
    const std::uint32_t count = getLittleEndian(file, 4, 4);
    const std::size_t header = getLittleEndian(file, 8, 2);
    const std::size_t recordSize = getLittleEndian(file, 10, 2);
    // A header length of at least 33 and within the file keeps every descriptor read inside the
    // file. A record size of at least 1 keeps the division below from dividing by zero.
    if (header < headerSize + 1 || header > file.size() || recordSize < 1) damaged();
    codePage_ = readCodePage(static_cast<unsigned char>(file[languageDriverAt]));

    std::size_t used = 1;  // the deletion mark
    // Descriptors are read until the 0x0D terminator or until the next one would cross the stated
    // header length.
    for (std::size_t at = headerSize; at + descriptorSize <= header && file[at] != headerEnd; at += descriptorSize) {
        DbfField f;
        // A name fills 11 bytes and ends at the first zero byte, or at the eleventh byte when it
        // has none.
        f.name = std::string(file.data() + at, strnlen(file.data() + at, 11));
        f.type = file[at + 11];
        f.length = static_cast<unsigned char>(file[at + 16]);
        f.decimals = static_cast<unsigned char>(file[at + 17]);
        // Every field after one of no length would be read from its neighbour's bytes.
        if (f.length == 0) damaged("Feld " + utf8OfCodePage(f.name, codePage_));
        used += static_cast<std::size_t>(f.length);
        fields_.push_back(std::move(f));
    }
    // The fields' lengths plus the deletion mark must match the stated record size, else cells
    // would be cut from the wrong bytes.
    if (used != recordSize) damaged("Satzlänge");
    // A file cut short keeps the records it holds whole.
    const std::size_t available = (file.size() - header) / recordSize;
    cutShort_ = available < count;
    for (std::size_t r = 0; r < count && r < available; ++r) {
        const std::size_t start = header + r * recordSize;
        // Deleted records are skipped but still counted in `r`, so the record numbers kept below
        // stay the record's place in the file.
        if (file[start] == '*') continue;
        std::vector<std::string> cells;
        std::size_t at = start + 1;
        for (const DbfField& f : fields_) {
            cells.emplace_back(file, at, static_cast<std::size_t>(f.length));
            at += static_cast<std::size_t>(f.length);
        }
        records_.push_back(std::move(cells));
        numbers_.push_back(static_cast<int>(r) + 1);
    }
}

const DbfField* DbfReader::field(const std::string& name) const {
    // The first field whose name matches without regard to case wins.
    for (const DbfField& f : fields_)
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return &f;
    return nullptr;
}

void DbfReader::requireField(const std::string& name, std::string_view types, int length) const {
    const DbfField* f = field(name);
    if (!f || types.find(f->type) == std::string_view::npos || (length != 0 && f->length != length))
        damaged("Feld " + name);
}

const std::string* DbfReader::cell(std::size_t record, const std::string& name) const {
    const DbfField* f = field(name);
    // The field's index comes from its place in fields_. A record index out of range makes
    // records_.at throw std::out_of_range.
    return f ? &records_.at(record)[static_cast<std::size_t>(f - fields_.data())] : nullptr;
}

bool DbfReader::blank(std::size_t record, const std::string& field) const {
    const std::string* c = cell(record, field);
    return !c || c->find_first_not_of(' ') == std::string::npos;
}

std::string DbfReader::text(std::size_t record, const std::string& field) const {
    const std::string* c = cell(record, field);
    if (!c) return {};
    // For a cell of only blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // substring is empty.
    return utf8OfCodePage(c->substr(0, c->find_last_not_of(' ') + 1), codePage_);
}

std::optional<double> DbfReader::number(std::size_t record, const std::string& field) const {
    const std::string* c = cell(record, field);
    if (!c) return std::nullopt;
    const std::string digits = trimmed(*c);
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed cell must be one number; trailing characters or an empty cell give
    // nothing.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<Timestamp> DbfReader::date(std::size_t record, const std::string& field) const {
    const std::string* c = cell(record, field);
    // A date cell must be exactly the eight characters yyyymmdd, each part read at its fixed
    // width.
    if (!c || c->size() != 8) return std::nullopt;
    int parts[3] = {};
    const int widths[3] = {4, 2, 2};
    const char* p = c->data();
    for (int i = 0; i < 3; ++i) {
        auto [end, error] = std::from_chars(p, p + widths[i], parts[i]);
        if (error != std::errc() || end != p + widths[i]) return std::nullopt;
        p = end;
    }
    Timestamp t{parts[0], parts[1], parts[2], 0, 0, 0, 0};
    // Parts that are digits but no real day, such as month 13, are refused here.
    if (!isValidTimestamp(t)) return std::nullopt;
    return t;
}
