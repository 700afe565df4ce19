// Where a request that arrives in pieces ends, as the HTTP server framework will read it: the
// head runs to its first empty line after the request line (carriage returns count for
// nothing), the body is the bytes its Content-Length announces. The socket server reads with
// it until a request is whole, so that a worker only ever answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vok::net {

// A Content-Length value, trimmed: decimal digits only, else nothing. A number too large for
// 64 bits gives the largest value (well formed, but too large for any limit).
std::optional<std::uint64_t> contentLengthValue(std::string_view value) noexcept;

class RequestFraming {
public:
    // The input received so far grew to `input` (which begins with what was given before).
    // Returns the length of the whole request once its head is complete: the head alone when
    // the head announces no body that would be read (none, a malformed or conflicting length,
    // one over bodyLimit, a transfer coding), else the head and the announced body.
    std::optional<std::uint64_t> feed(std::string_view input, std::uint64_t bodyLimit);
    // The body's announced length once the head is complete (0 when none is read).
    std::uint64_t bodyLength() const noexcept { return bodyLength_; }

private:
    std::uint64_t framedBody(std::string_view head, std::uint64_t bodyLimit) const noexcept;

    std::size_t searched_ = 0;   // input before this holds no line feed still to look at
    std::size_t lineStart_ = 0;  // where the line being received begins
    bool requestLineSeen_ = false;
    std::optional<std::uint64_t> length_;
    std::uint64_t bodyLength_ = 0;
};

}  // namespace vok::net
