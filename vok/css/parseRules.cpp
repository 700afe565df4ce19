// Reading a style sheet into rules: selectors, then declarations in braces.
#include <cstring>
#include <string>

#include "vok/css/Rules.h"
#include "vok/css/parse.h"

namespace vok::css {

namespace {

// The text up to stop (or the end), comments removed; p ends after stop. Blocks in braces
// inside it are taken whole.
std::string readUpTo(const char*& p, char stop) {
    std::string text;
    int depth = 0;
    for (; *p != '\0'; ++p) {
        if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end != nullptr ? end + 1 : p + std::strlen(p) - 1;
            continue;
        }
        if (*p == stop && depth == 0) {
            ++p;
            return text;
        }
        if (*p == '{')
            ++depth;
        else if (*p == '}' && depth > 0)
            --depth;
        text += *p;
    }
    return text;
}

}  // namespace

void parseRules(Rules& rules, const STRING& text) {
    const char* p = text.c_str();
    std::uint32_t selectors = 0;
    for (const Rule& rule : rules) selectors += rule.selectors.getCount();
    while (*p != '\0' && rules.getCount() < maxRules) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') ++p;
        // An at-rule without a block ("@import ...;") ends at its semicolon.
        if (*p == '@' && p[std::strcspn(p, ";{")] == ';') {
            readUpTo(p, ';');
            continue;
        }
        STRING selectorText = readUpTo(p, '{').c_str();
        const std::string declarations = readUpTo(p, '}');
        selectorText.trim();
        if (selectorText.isEmpty() || selectorText[0] == '@') continue;
        Rule rule;
        if (!parseSelectors(selectorText, rule.selectors)) continue;
        selectors += rule.selectors.getCount();
        if (selectors > maxSelectors) return;
        rule.selectorText = selectorText;
        parseStyle(rule.styles, declarations.c_str(), false);
        rules.push(std::move(rule));
    }
}

}  // namespace vok::css
