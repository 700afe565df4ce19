/*
 * Finds where an HTTP request ends within the bytes received so far. feed is called again as input
 * grows; it remembers how far it searched and where the current line starts, so each call scans
 * only new bytes. Once a blank line follows the request line, the length is fixed as head plus the
 * body framedBody allows, and later calls return it at once.
 */
#include "vok/net/RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace vok::net {

namespace {

bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) noexcept {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::uint64_t> contentLengthValue(std::string_view value) noexcept {
    value = trimmed(value);
    if (value.empty()) return std::nullopt;
    std::uint64_t length = 0;
    bool overflow = false;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Values past the largest 64-bit number saturate to it, but every later character is still
        // checked for being a digit.
        if (length > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            length = length * 10 + digit;
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : length;
}

std::optional<std::uint64_t> RequestFraming::feed(std::string_view input, std::uint64_t bodyLimit) {
    if (length_) return length_;
    for (std::size_t at; (at = input.find('\n', searched_)) != std::string_view::npos;) {
        searched_ = at + 1;
        const std::string_view line = input.substr(lineStart_, at - lineStart_);
        const bool empty = line.find_first_not_of('\r') == std::string_view::npos;
        if (requestLineSeen_ && empty) {
            bodyLength_ = framedBody(input.substr(0, searched_), bodyLimit);
            // For "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\n", searched_ is 37 after the blank
            // line, so the length is 42.
            length_ = searched_ + bodyLength_;
            return length_;
        }
        requestLineSeen_ = true;
        lineStart_ = searched_;
    }
    // Later calls resume here, while lineStart_ keeps the start of the unfinished line.
    searched_ = input.size();
    return std::nullopt;
}

std::uint64_t RequestFraming::framedBody(std::string_view head, std::uint64_t bodyLimit) const noexcept {
    std::optional<std::uint64_t> length;
    std::size_t start = head.find('\n') + 1;  // past the request line
    for (std::size_t end; (end = head.find('\n', start)) != std::string_view::npos; start = end + 1) {
        std::string line(head.substr(start, end - start));
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string_view name(line.data(), colon);
        if (sameName(name, "Transfer-Encoding")) return 0;  // refused before any body is read
        if (!sameName(name, "Content-Length")) continue;
        const auto value = contentLengthValue(std::string_view(line).substr(colon + 1));
        // An unparsable value, or two differing values, frames no body.
        if (!value || (length && *length != *value)) return 0;
        length = value;
    }
    // A body over bodyLimit counts as none, so the request is whole once its head is.
    return length && *length <= bodyLimit ? *length : 0;
}

}  // namespace vok::net
