#include "vok/formatDateTime.h"

#include <charconv>

namespace vok {

namespace {

// The number a pattern letter stands for, or nothing for any other character.
const int* fieldOf(char letter, const Timestamp& t) {
    switch (letter) {
        case 'd':
            return &t.day;
        case 'm':
            return &t.month;
        case 'y':
            return &t.year;
        case 'h':
            return &t.hour;
        case 'n':
            return &t.minute;
        case 's':
            return &t.second;
        default:
            return nullptr;
    }
}

// As printf's "%0*d": zeros after any sign, up to `digits` characters in all.
void appendNumber(std::string& out, int value, std::size_t digits) {
    char text[16];
    const char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    const std::size_t n = static_cast<std::size_t>(end - text);
    const std::size_t sign = value < 0 ? 1 : 0;
    out.append(text, sign);
    if (n < digits) out.append(digits - n, '0');
    out.append(text + sign, n - sign);
}

}  // namespace

std::string formatDateTime(std::string_view pattern, const Timestamp& t) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const int* field = fieldOf(c, t);
        if (field == nullptr) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        appendNumber(out, *field, run);
        i += run;
    }
    return out;
}

}  // namespace vok
