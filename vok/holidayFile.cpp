/*
 * Reads, parses, formats and writes the rows of the comma-separated holiday file. readHolidayFile
 * gets the bytes through readHolidayBytes, splits them into lines and keeps each line that
 * parseHolidayLine accepts. parseHolidayLine reads six numbers with takeNumber, checks their
 * ranges and passes them, with the text that remains, to makeHoliday. makeHoliday fits the name
 * into the fixed name buffer and records its character set. writeHolidayFile writes
 * formatHolidayLine's text for each row.
 */
#include "vok/holidayFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vok/files.h"
#include "vok/basic_ofstream.h"
#include "vok/charset.h"
#include "vok/exceptions.h"

namespace vok {

namespace {

// The longest prefix of at most `limit` bytes that ends on a character boundary,
// or npos when the text is not valid UTF-8.
std::size_t utf8Prefix(std::string_view text, std::size_t limit) {
    // end counts the bytes of every character seen so far; kept is the last such count that still
    // fits within limit.
    std::size_t end = 0;
    std::size_t kept = 0;
    bool valid = true;
    forEachUTF8Character(text.data(), text.data() + text.size(), [&](uint32_t code) {
        valid = valid && code != invalidUTF8;
        end += static_cast<std::size_t>(utf8Length(code));  // a valid character's bytes
        if (end <= limit) {
            kept = end;
        }
    });
    // A single invalid character makes the whole text count as not UTF-8, even one that lies past
    // the limit.
    return valid ? kept : std::string_view::npos;
}

void skipBlanks(std::string_view& rest) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
        rest.remove_prefix(1);
    }
}

// Leading blanks and a '+' sign are allowed, as the C library's scanning does.
template <class T>
bool takeNumber(std::string_view& rest, T& value) {
    skipBlanks(rest);
    // from_chars rejects a leading '+', so it is dropped here. In "+-5" it stays, so that number
    // fails instead of reading as -5.
    if (rest.size() > 1 && rest.front() == '+' && rest[1] != '-') {
        rest.remove_prefix(1);
    }
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    } else {
        result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    }
    if (result.ec != std::errc()) {
        return false;
    }
    // Every number, the factor included, must be followed by a comma, so a line needs a sixth
    // comma before its name.
    rest.remove_prefix(std::size_t(result.ptr - rest.data()));
    if (rest.empty() || rest.front() != ',') {
        return false;
    }
    rest.remove_prefix(1);
    return true;
}

template <class Field>
bool fits(long value) {
    // Checks that value survives the narrowing casts in makeHoliday, for example a day of 300
    // fails for std::uint8_t.
    return value >= std::numeric_limits<Field>::min() && value <= std::numeric_limits<Field>::max();
}

}  // namespace

HOLIDAY makeHoliday(int type, int day, int month, int offset, int weekday, double factor, std::string_view name) {
    HOLIDAY row{};
    row.type = std::int16_t(type);
    row.day = std::uint8_t(day);
    row.month = month;
    row.offset = std::int16_t(offset);
    row.weekday = weekday;
    row.factor = factor;
    // The name ends at its first NUL, as the char buffer would end it anyway.
    name = name.substr(0, name.find('\0'));
    const std::size_t limit = holidayNameSize - 1;
    // For example, a valid 70-byte UTF-8 name whose 63rd byte falls inside a two-byte character
    // keeps 62 bytes. An invalid name keeps its first 63 bytes as ANSI.
    std::size_t length = utf8Prefix(name, limit);
    row.charset = length == std::string_view::npos ? CHARSET_ANSI : CHARSET_UTF8;
    if (length == std::string_view::npos) {
        length = std::min(name.size(), limit);
    }
    // row{} zeroed the buffer, and at most 63 bytes are copied, so the name stays NUL-terminated.
    std::memcpy(row.name, name.data(), length);
    return row;
}

bool parseHolidayLine(std::string_view line, HOLIDAY& row) {
    long type, day, month, offset, weekday;
    double factor;
    std::string_view rest = line;
    if (!takeNumber(rest, type) || !takeNumber(rest, day) || !takeNumber(rest, month) || !takeNumber(rest, offset) ||
        !takeNumber(rest, weekday) || !takeNumber(rest, factor)) {
        return false;
    }
    if (type < HOLIDAY_FIXED || type > HOLIDAY_MOTHERS_DAY || !fits<std::uint8_t>(day) || !fits<std::int32_t>(month) ||
        !fits<std::int16_t>(offset) || weekday < 0 || weekday > HOLIDAY_NO_WEEKDAY || !std::isfinite(factor)) {
        return false;
    }
    // A fixed date must exist at least in leap years.
    if (type == HOLIDAY_FIXED && (day < 1 || day > daysInMonth(int(month), 2000))) {
        return false;
    }
    // Everything after the sixth comma, commas included, is the name.
    row = makeHoliday(int(type), int(day), int(month), int(offset), int(weekday), factor, rest);
    return true;
}

std::string formatHolidayLine(const HOLIDAY& row) {
    char factor[64];
    // With six decimals, 0.5 becomes "0.500000", and the row {0,1,1,0,7,0.5,"New Year"} becomes
    // "0,1,1,0,7,0.500000,New Year\n".
    const auto result = std::to_chars(factor, factor + sizeof factor, row.factor, std::chars_format::fixed, 6);
    std::string line = std::to_string(row.type) + ',' + std::to_string(row.day) + ',' + std::to_string(row.month) +
                       ',' + std::to_string(row.offset) + ',' + std::to_string(row.weekday) + ',';
    line.append(factor, result.ptr);
    line += ',';
    line += row.name;
    line += '\n';
    return line;
}

// The file's bytes, when it is a regular file of at most maxHolidayFileSize bytes. Opened
// without blocking, so that a FIFO or a device answers at once and is refused.
bool readHolidayBytes(const STRING& fileName, std::string& content) {
    // The path is opened before it is checked, so the type test applies to what was actually
    // opened.
    const int fd = ::open(fileSystemPath(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char chunk[8192];
    while (ok) {
        // One byte beyond the limit tells a file that is too large.
        const std::size_t wanted = std::min(sizeof chunk, maxHolidayFileSize + 1 - content.size());
        const ssize_t n = ::read(fd, chunk, wanted);
        // A read cut short by a signal is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and counts as success; a negative count is a read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(chunk, std::size_t(n));
        // A file of exactly 1048576 bytes passes, because the last read asks for one byte and gets
        // zero. A file one byte longer fails.
        ok = content.size() <= maxHolidayFileSize;
    }
    ::close(fd);
    return ok;
}

bool readHolidayFile(const STRING& fileName, Array<HOLIDAY>& table) {
    std::string content;
    if (!readHolidayBytes(fileName, content)) {
        return false;
    }
    std::string_view rest = content;
    // A leading UTF-8 byte order mark is skipped so that the first line's type parses.
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a line end is still read.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Lines ending in CR LF lose their CR here, so the name does not end with '\r'.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        HOLIDAY row;
        // Malformed lines are skipped without notice.
        if (parseHolidayLine(line, row)) {
            table.push(row);
        }
    }
    // True even when no line was valid.
    return true;
}

bool nothingAt(const STRING& fileName) {
    struct stat info {};
    // lstat does not follow links, so a link that leads nowhere still counts as something at the
    // path.
    return ::lstat(fileSystemPath(fileName).c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool writeHolidayFile(const STRING& fileName, const Array<HOLIDAY>& rows) {
    ofstream out(fileName, SAFE_WRITE_NEW);
    if (!out.is_open()) {
        return false;
    }
    for (std::uint32_t i = 0; i < rows.getCount(); ++i) {
        out << formatHolidayLine(rows[i]);
    }
    out.close();
    // Checked after close, so a failure while closing is reported too.
    return !out.fail();
}

}  // namespace vok
