/*
 * Tries each kind in turn; null, holding none, falls through to the empty string.
 */
#include "platform/db/FieldValue.h"

#include <charconv>

std::string FieldValue::toSqlText() const {
    if (auto i = integer()) return std::to_string(*i);
    if (auto d = real()) {
        char buf[32];
        // For example, 0.1 gives "0.1", not its long decimal expansion.
        auto res = std::to_chars(buf, buf + sizeof buf, *d);  // shortest text that reads back equal
        return std::string(buf, res.ptr);
    }
    if (auto s = text()) return *s;
    if (auto t = timestamp()) return formatTimestamp(*t);
    return {};
}
