// Reading CSS text character by character: blanks, comments, tokens and values.
#include "vok/css/reader.h"

#include <cstring>
#include <string>

#include "vok/collation.h"

namespace vok::css {

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool endsLine(char c) { return c == '\0' || c == '\n' || c == '\r'; }

STRING finish(const std::string& text, bool lowerCase) {
    STRING result(text.c_str());
    if (lowerCase) result.toLower();
    return result;
}

// The rest of a value that starts with a quote, '-' or '.': up to ';', '}', '!', a line end
// or the end of the text, where quoted text and parentheses may hold those characters.
// Returns the terminator read (0 at the end).
char readWholeValue(std::istream& in, std::string& text) {
    char quote = text[0] == '"' || text[0] == '\'' ? text[0] : '\0';
    int depth = 0;
    for (;;) {
        const char c = getChar(in);
        if (c == '\0') return c;
        if (quote != '\0') {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ';' || c == '}' || c == '!' || c == '\n' || c == '\r')) {
            return c;
        }
        text += c;
    }
}

}  // namespace

char getChar(std::istream& in) {
    const auto c = in.get();
    return c == std::istream::traits_type::eof() ? '\0' : static_cast<char>(c);
}

char skipBlanks(std::istream& in) {
    char c = getChar(in);
    while (c != '\0' && isWhiteSpace(c)) c = getChar(in);
    return c;
}

void skipComment(std::istream& in) {
    bool star = false;
    for (char c = getChar(in); c != '\0'; c = getChar(in)) {
        if (c == '/' && star) return;
        star = c == '*';
    }
}

STRING readToken(std::istream& in, bool lowerCase) {
    // A comment stands for nothing: the token after it is read in its place.
    for (;;) {
        const char first = skipBlanks(in);
        if (first == '\0') return STRING();
        std::string token(1, first);
        if (std::strchr(",.#<>{}[]():+@'=", first) != nullptr) return finish(token, lowerCase);
        if (isAlphanumeric(first)) {
            for (;;) {
                const char c = getChar(in);
                if (endsLine(c)) break;
                if (!isAlphanumeric(c) && c != '-' && c != '_') {
                    in.unget();
                    break;
                }
                token += c;
            }
            return finish(token, lowerCase);
        }
        // Any other start runs until it forms a comment marker or the line ends.
        while (token != "/*" && token != "*/" && token != "//") {
            const char c = getChar(in);
            if (endsLine(c)) break;
            token += c;
        }
        if (token != "/*") return finish(token, lowerCase);
        skipComment(in);
    }
}

namespace {

// One piece of a value, trimmed; `last` is the character that ended it (the first
// character itself when nothing more was read, 0 at the end of the text).
STRING readValuePiece(std::istream& in, char& last) {
    const char first = skipBlanks(in);
    last = first;
    if (first == '\0') return STRING();
    std::string text(1, first);
    if (isAlphanumeric(first) || first == '#') {
        for (last = getChar(in); !endsLine(last) && last != ';' && last != '}' && last != '!'; last = getChar(in))
            text += last;
    } else if (first == '"' || first == '\'' || first == '-' || first == '.') {
        last = readWholeValue(in, text);
    }
    STRING piece(text.c_str());
    piece.trim();
    return piece;
}

}  // namespace

Value readValue(std::istream& in) {
    char last = '\0';
    Value value(readValuePiece(in, last));
    // Every '!' is followed by a further piece; only the first says whether the value is
    // important. A loop, so that a run of '!' cannot deepen the stack.
    for (bool first = true; last == '!'; first = false) {
        const CI_STRING priority(readValuePiece(in, last));
        if (first && priority == "important") value.important = 1;
    }
    return value;
}

STRING readUntil(std::istream& in, const char* delimiters, bool lowerCase) {
    std::string text;
    for (char c = getChar(in); c != '\0' && std::strchr(delimiters, c) == nullptr; c = getChar(in)) text += c;
    STRING result = finish(text, lowerCase);
    result.trim();
    return result;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return upperCaseTable[static_cast<unsigned char>(c)] - 55;
}

}  // namespace vok::css
