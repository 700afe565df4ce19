// Where a request that arrives in pieces ends, fed whole and byte by byte.
#include "vok/net/RequestFraming.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using vok::net::contentLengthValue;
using vok::net::RequestFraming;

// The "over the limit" case with Content-Length 101 ends at 40, the size of its head alone,
// because 101 exceeds this limit of 100.
constexpr std::uint64_t bodyLimit = 100;

// The length returned is the head's size plus the announced body, whether or not the body has
// arrived yet: the "a body" case has a 39-byte head and 5 announced bytes, so it expects 44 though
// only 2 body bytes follow.
TEST(RequestFraming, TheRequestEndsAfterItsHeadAndAnnouncedBody) {
    const std::string head = "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
    struct Case {
        const char* name;
        std::string input;
        std::optional<std::uint64_t> length;  // none: the head is not complete yet
    } cases[] = {
        {"GET", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 27},
        {"line feeds alone", "GET /\n\n", 7},
        {"carriage returns count for nothing", "GET /\r\n\r\r\n", 10},
        {"no empty line yet", "GET / HTTP/1.1\r\nHost: x\r\n", std::nullopt},
        {"the request line alone is no head", "\r\n", std::nullopt},
        {"an empty request line, then the end", "\r\n\r\n", 4},
        {"a body", head + "ab", head.size() + 5},
        {"name in any case, blanks around the value", "POST / HTTP/1.1\r\ncontent-length:  3 \r\n\r\n", 43},
        {"a blank before the colon is no length", "POST / HTTP/1.1\r\nContent-Length : 3\r\n\r\n", 39},
        {"a length that is no number: no body is read", "POST / HTTP/1.1\r\nContent-Length: 3x\r\n\r\n", 39},
        {"two lengths that disagree", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 57},
        {"the same length twice", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n", 60},
        {"over the limit: refused before the body", "POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 40},
        {"a transfer coding: refused before the body",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", 66},
    };
    for (const Case& c : cases) {
        RequestFraming whole;
        EXPECT_EQ(whole.feed(c.input, bodyLimit), c.length) << c.name;
        // One object gets every prefix in turn, from one byte up to the whole input, each time as
        // the full text so far. Only its answer to the last prefix is compared.
        RequestFraming bytewise;
        std::optional<std::uint64_t> length;
        for (std::size_t n = 1; n <= c.input.size(); ++n)
            length = bytewise.feed(std::string_view(c.input).substr(0, n), bodyLimit);
        EXPECT_EQ(length, c.length) << c.name << ", byte by byte";
    }
}

TEST(RequestFraming, ContentLengthValues) {
    // Blanks around the digits are dropped.
    EXPECT_EQ(contentLengthValue(" 42 "), 42u);
    EXPECT_EQ(contentLengthValue("0"), 0u);
    // A number too large for 64 bits is clamped to the maximum rather than refused, so it still
    // exceeds any body limit.
    EXPECT_EQ(contentLengthValue("99999999999999999999999"), std::numeric_limits<std::uint64_t>::max());
    // Signs, hex, exponents, inner blanks and empty or blank-only text give no value.
    for (const char* bad : {"", " ", "-1", "+1", "1 2", "0x10", "1e3"})
        EXPECT_EQ(contentLengthValue(bad), std::nullopt) << bad;
}

}  // namespace
