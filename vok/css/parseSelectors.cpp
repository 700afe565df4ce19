// Reading selector texts: compound parts (tag, #id, .class, [attribute], [attribute=value],
// :pseudo-class) joined by blanks, '>' and '+', selectors separated by commas.
#include <cstring>
#include <string>

#include "vok/css/Rules.h"

namespace vok::css {

namespace {

// The unsigned cast keeps bytes 0x80 and up from reading as negative where char is signed, so any
// non-ASCII byte continues a name.
bool isNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           byte >= 0x80;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads one selector from a NUL-ended text into parts in order; p is its only state and only moves
// forward.
class SelectorReader {
public:
    explicit SelectorReader(const char* text) : p(text) {}

    // The selector up to the end of the text; false when it is not one.
    bool read(Selector& selector) {
        // The relation waiting for the next part: NONE right after a part, DESCENDANT after
        // blanks, CHILD or ADJACENT after '>' or '+'.
        std::int32_t combinator = SelectorPart::NONE;
        for (;;) {
            // Blanks before the first part or around '>' and '+' change nothing; only blanks
            // between two parts make them descendant.
            if (skipBlanks() && !selector.parts.isEmpty() && combinator == SelectorPart::NONE)
                combinator = SelectorPart::DESCENDANT;
            // The text must end after a part: "div >" fails, while "div " passes with its unused
            // DESCENDANT.
            if (*p == '\0') return !selector.parts.isEmpty() && combinator <= SelectorPart::DESCENDANT;
            if (*p == '>' || *p == '+') {
                // A leading '>' and two in a row, as in "a > + b", fail.
                if (selector.parts.isEmpty() || combinator > SelectorPart::DESCENDANT) return false;
                combinator = *p++ == '>' ? SelectorPart::CHILD : SelectorPart::ADJACENT;
                continue;
            }
            // Two parts with nothing between them fail: "a~b" stops here, because readCompound
            // returns at '~'.
            if (!selector.parts.isEmpty() && combinator == SelectorPart::NONE) return false;
            SelectorPart& part = selector.parts.push(SelectorPart());
            part.combinator = combinator;
            if (!readCompound(part, selector.specificity)) return false;
            combinator = SelectorPart::NONE;
        }
    }

private:
    bool skipBlanks() {
        const char* start = p;
        while (isBlank(*p)) ++p;
        return p != start;
    }

    STRING readName() {
        const char* start = p;
        while (isNameChar(*p)) ++p;
        return STRING(start, static_cast<int>(p - start));
    }

    bool readCompound(SelectorPart& part, std::int32_t& specificity) {
        // '*' adds no specificity; a tag name adds 1.
        if (*p == '*') {
            ++p;
            part.tag = "*";
        } else if (isNameChar(*p)) {
            part.tag = readName();
            specificity += 1;
        }
        // A part needs a tag or at least one '#', '.', ':' or '[' item; a text starting with
        // another character fails.
        bool any = !part.tag.isEmpty();
        for (;; any = true) {
            const char c = *p;
            if (c != '#' && c != '.' && c != ':' && c != '[') return any;
            ++p;
            if (c == '[') {
                if (!readAttribute(part)) return false;
                specificity += 100;
                continue;
            }
            const STRING name = readName();
            if (name.isEmpty()) return false;
            if (c == '#') {
                part.id = name;
                // Weights: id 10000, class, pseudo or attribute 100, tag 1, summed over all parts.
                // "div.note#main" gives 1 + 100 + 10000 = 10101.
                specificity += 10000;
            } else {
                // A second '#' or ':' replaces the stored name but still adds to specificity;
                // classes accumulate.
                if (c == '.')
                    part.classes.push(name);
                else
                    part.pseudo = name;
                specificity += 100;
            }
        }
    }

    // [name] or [name=value], the value a name or quoted; p is after the '['.
    bool readAttribute(SelectorPart& part) {
        skipBlanks();
        // Stored as one text, "name" or "name=value" with quotes and blanks dropped, so [lang =
        // "de"] is kept as lang=de.
        STRING condition = readName();
        if (condition.isEmpty()) return false;
        skipBlanks();
        if (*p == '=') {
            ++p;
            skipBlanks();
            condition += "=";
            if (*p == '"' || *p == '\'') {
                // The closing quote must match the opening one; the quoted text may hold ']' or
                // blanks.
                const char* end = std::strchr(p + 1, *p);
                if (end == nullptr) return false;
                condition += STRING(p + 1, static_cast<int>(end - p - 1));
                p = end + 1;
            } else {
                const STRING value = readName();
                if (value.isEmpty()) return false;
                condition += value;
            }
            skipBlanks();
        }
        if (*p != ']') return false;
        ++p;
        part.attributes.push(condition);
        return true;
    }

    const char* p;
};

// The next selector of a group: the text up to a comma outside brackets and quotes. comma
// tells whether one ended it (and was passed).
std::string nextGroupMember(const char*& p, bool& comma) {
    std::string member;
    char quote = 0;
    int brackets = 0;
    for (; *p != '\0'; ++p) {
        const char c = *p;
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++brackets;
        else if (c == ']')
            --brackets;
        else if (c == ',' && brackets == 0)
            break;
        member += c;
    }
    // The comma is passed so the next call starts on the following selector. A trailing comma
    // leaves an empty member, which read rejects.
    comma = *p == ',';
    if (comma) ++p;
    return member;
}

}  // namespace

bool parseSelectors(const STRING& text, Array<Selector>& selectors) {
    // Cleared here and on any failure, so the caller gets either all selectors of the group or
    // none.
    selectors.clear();
    const char* p = text.c_str();
    // comma starts true so that the first member is read; the loop stops after a member with no
    // comma behind it.
    for (bool comma = true; comma;) {
        const std::string member = nextGroupMember(p, comma);
        // push returns the new selector, which read fills in place. Reaching maxSelectors before
        // another member fails the whole group.
        if (selectors.getCount() == maxSelectors || !SelectorReader(member.c_str()).read(selectors.push(Selector()))) {
            selectors.clear();
            return false;
        }
    }
    return true;
}

}  // namespace vok::css
