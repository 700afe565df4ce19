// Shorthand properties spread over their longhand members.
#include "vok/css/parse.h"

#include <string>

namespace vok::css {

namespace {

// The member ids of a shorthand's four longhands, in the order top, right, bottom, left that
// expandBox fills them.
struct BoxSides {
    int top, right, bottom, left;
};

// The sides of the shorthands that follow the box rule.
struct BoxShorthand {
    int member;
    BoxSides sides;
};

// Each shorthand here takes one to four words, and expandBox spreads them over its sides.
// expandShorthand scans this table in order and stops at no entry, so the members must stay
// distinct.
constexpr BoxShorthand boxShorthands[] = {
    {MARGIN, {MARGIN_TOP, MARGIN_RIGHT, MARGIN_BOTTOM, MARGIN_LEFT}},
    {PADDING, {PADDING_TOP, PADDING_RIGHT, PADDING_BOTTOM, PADDING_LEFT}},
    {BORDER_COLOR, {BORDER_TOP_COLOR, BORDER_RIGHT_COLOR, BORDER_BOTTOM_COLOR, BORDER_LEFT_COLOR}},
    {BORDER_STYLE, {BORDER_TOP_STYLE, BORDER_RIGHT_STYLE, BORDER_BOTTOM_STYLE, BORDER_LEFT_STYLE}},
    {BORDER_WIDTH, {BORDER_TOP_WIDTH, BORDER_RIGHT_WIDTH, BORDER_BOTTOM_WIDTH, BORDER_LEFT_WIDTH}},
};

// A border side's width, style and colour, in the order of the shorthand's words.
struct SideShorthand {
    int member;
    int width, style, color;
};

// BORDER's width, style and colour members are box shorthands themselves, so expandShorthand
// expands each of them again into four sides.
constexpr SideShorthand sideShorthands[] = {
    {BORDER, BORDER_WIDTH, BORDER_STYLE, BORDER_COLOR},
    {BORDER_TOP, BORDER_TOP_WIDTH, BORDER_TOP_STYLE, BORDER_TOP_COLOR},
    {BORDER_RIGHT, BORDER_RIGHT_WIDTH, BORDER_RIGHT_STYLE, BORDER_RIGHT_COLOR},
    {BORDER_BOTTOM, BORDER_BOTTOM_WIDTH, BORDER_BOTTOM_STYLE, BORDER_BOTTOM_COLOR},
    {BORDER_LEFT, BORDER_LEFT_WIDTH, BORDER_LEFT_STYLE, BORDER_LEFT_COLOR},
};

// The words of a value, split with the SPLIT_SHORTHAND rules. Because an index past the end gives
// empty text, a shorthand with fewer words than members still assigns every member.
class Words {
public:
    explicit Words(const Value& text) { splitWords(words, text.c_str(), SPLIT_SHORTHAND); }
    int count() const { return static_cast<int>(words.getCount()); }
    // A word beyond the last counts as empty text.
    STRING operator[](int i) const { return i < count() ? words[static_cast<std::uint32_t>(i)] : STRING(); }

private:
    ArrayOfStrings words;
};

// Replaces the member's whole Value, so nothing of an earlier longhand setting survives. The
// fromShorthand flag marks it as set through a shorthand.
void assignFromShorthand(Styles& styles, int member, const STRING& word) {
    Value value(word);
    value.fromShorthand = 1;
    styles[member] = value;
}

void expandBox(Styles& styles, const BoxSides& sides, const Words& w) {
    const int n = w.count();
    // Word indexes per count n: n=1 gives 0,0,0,0; n=2 gives 0,1,0,1; n=3 gives 0,1,2,1; n=4 gives
    // 0,1,2,3. For n=0 the indexes 0,0,2,3 are all past the end, so every side gets empty text.
    // Words past the fourth are ignored.
    const int right = n >= 2 ? 1 : 0;
    const int bottom = n == 1 || n == 2 ? 0 : 2;
    const int left = n == 1 ? 0 : n == 2 || n == 3 ? 1 : 3;
    assignFromShorthand(styles, sides.top, w[0]);
    assignFromShorthand(styles, sides.right, w[right]);
    assignFromShorthand(styles, sides.bottom, w[bottom]);
    assignFromShorthand(styles, sides.left, w[left]);
}

}  // namespace

// Word positions are fixed: background takes colour then image, and a border side takes width,
// style, colour. A member found in no table assigns nothing.
void expandShorthand(Styles& styles, int member) {
    // The words are taken out before any member is assigned, so assigning BORDER_WIDTH and the
    // like cannot change the text being spread.
    const Words w(styles[member]);
    if (member == BACKGROUND) {
        assignFromShorthand(styles, BACKGROUND_COLOR, w[0]);
        assignFromShorthand(styles, BACKGROUND_IMAGE, w[1]);
        return;
    }
    for (const SideShorthand& side : sideShorthands) {
        if (side.member != member) continue;
        assignFromShorthand(styles, side.width, w[0]);
        assignFromShorthand(styles, side.style, w[1]);
        assignFromShorthand(styles, side.color, w[2]);
        // Each of the three now holds a single word, and they match only boxShorthands, so the
        // recursion stops after one level and gives all four sides that word.
        if (member == BORDER) {
            expandShorthand(styles, BORDER_WIDTH);
            expandShorthand(styles, BORDER_STYLE);
            expandShorthand(styles, BORDER_COLOR);
        }
        return;
    }
    for (const BoxShorthand& box : boxShorthands)
        if (box.member == member) expandBox(styles, box.sides, w);
}

// Only a plain space splits, and only outside quotes and outside the nesting kinds that `flags`
// enables. Empty words are never stored, so runs of spaces and leading or trailing spaces add
// nothing.
void splitWords(ArrayOfStrings& words, const char* text, int flags) {
    words.clear();
    std::string word;
    bool quoted = false;
    int parentheses = 0, brackets = 0, braces = 0;
    const auto flush = [&] {
        if (!word.empty()) words.push(STRING(word.c_str()));
        word.clear();
    };
    for (const char* p = text; *p != '\0'; ++p) {
        const char c = *p;
        if (c == ' ' && !quoted && parentheses == 0 && brackets == 0 && braces == 0) {
            flush();
            continue;
        }
        // The depth is counted after the space test, so an opening or closing character stays
        // inside its word. With parentheses enabled, "rgb(1, 2) red" gives "rgb(1, 2)" and "red".
        if (c == '"' && (flags & SPLIT_QUOTES) != 0) quoted = !quoted;
        if ((flags & SPLIT_PARENTHESES) != 0) parentheses += c == '(' ? 1 : c == ')' ? -1 : 0;
        if ((flags & SPLIT_BRACES) != 0) braces += c == '{' ? 1 : c == '}' ? -1 : 0;
        if ((flags & SPLIT_BRACKETS) != 0) brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
        word += c;
    }
    flush();
}

}  // namespace vok::css
