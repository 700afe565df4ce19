/*
 * Names are matched against '*' and '?' patterns without regard to case: pattern and name are both
 * decoded from UTF-8 into case-folded code points, then compared by a greedy matcher.
 */
#include "vok/FileNamePattern.h"

#include "vok/charset.h"
#include "vok/collation.h"

namespace vok {
namespace {

// Stands for a byte that is no valid UTF-8: it matches only '?' and '*'.
constexpr char32_t invalidCharacter = invalidUTF8;

char32_t foldCase(char32_t code) {
    const unsigned char ansi = unicodeToAnsi(code);
    // Code points with no ANSI counterpart are compared as they are.
    return ansi == 0 ? code : ansiToUnicode(upperCaseTable[ansi]);
}

std::vector<char32_t> foldedCharacters(std::string_view utf8) {
    std::vector<char32_t> result;
    result.reserve(utf8.size());
    forEachUTF8Character(utf8.data(), utf8.data() + utf8.size(), [&](uint32_t code) {
        result.push_back(code == invalidUTF8 ? invalidCharacter : foldCase(code));
    });
    return result;
}

}  // namespace

FileNamePattern::FileNamePattern(std::string_view text)
    : pattern(foldedCharacters(text == "*.*" ? std::string_view("*") : text)) {}

bool FileNamePattern::matches(std::string_view name) const {
    const std::vector<char32_t> text = foldedCharacters(name);
    // Greedy matching with one backtrack point: the latest '*' and where its run ends.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            starText = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == U'?' || (pattern[p] == text[t] && text[t] != invalidCharacter))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            // On a mismatch after a '*', the star takes one more character and matching restarts
            // behind it: "*.c" against "a.b.c" fails at "b", then retries from each later position
            // until ".c" lines up.
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

}  // namespace vok
