// Large texts for the tests and benchmarks of hostile input.
#pragma once

#include <cstddef>
#include <string>

namespace vok::testing {

// The piece over and over, until the text holds at least `bytes` bytes.
inline std::string repeatedText(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

}  // namespace vok::testing
