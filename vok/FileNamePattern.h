// Matching file names against a pattern of the directory listing: '*' stands for any run
// of characters, '?' for exactly one, "*.*" for any name; every other character (also '[')
// stands for itself. Letters match without regard to case, by the Windows-1252 case pairs.
#pragma once

#include <string_view>
#include <vector>

namespace vok {

class FileNamePattern {
public:
    // Pattern and names are the bytes of the file system, normally UTF-8.
    explicit FileNamePattern(std::string_view pattern);
    bool matches(std::string_view name) const;

private:
    std::vector<char32_t> pattern;  // case-folded characters
};

}  // namespace vok
