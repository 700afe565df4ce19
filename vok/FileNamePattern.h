// Matching file names against a pattern of the directory listing: '*' stands for any run
// of characters, '?' for exactly one, "*.*" for any name; every other character (also '[')
// stands for itself. Letters match without regard to case, by the Windows-1252 case pairs.
#pragma once

#include <string_view>
#include <vector>

#include "vok/STRING.h"

namespace vok {

class FileNamePattern {
public:
    explicit FileNamePattern(const STRING& pattern);

    // name: the bytes the file system gave, normally UTF-8.
    bool matches(std::string_view name) const;
    // True when the pattern holds no '*' or '?': it names one file.
    bool isLiteral() const noexcept { return literal; }

private:
    std::vector<char32_t> pattern;  // case-folded characters
    bool literal = true;
};

} // namespace vok
