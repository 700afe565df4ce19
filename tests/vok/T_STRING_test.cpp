/*
 * Tests the tokenizer in vok::T_STRING. getFirstToken takes the delimiters and starts over,
 * getNextToken goes on from the remembered position, and atEnd tells when the text is used up. A
 * parameterized suite covers blank trimming, empty fields, missing or empty delimiter sets and
 * high bytes. The other tests check the tokenizer's state before the first call and after the end.
 * They also check that the delimiters are copied, that copies go on independently, that assignment
 * and cutting restart or end the run, and that tokens keep the text's character set.
 */
#include "vok/T_STRING.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

// Every token up to the end of the text; a runaway tokenizer fails instead of hanging.
Tokens tokenize(vok::T_STRING& text, const char* delimiters, bool keepBlanks) {
    Tokens tokens;
    vok::T_STRING token = text.getFirstToken(delimiters, keepBlanks);
    // atEnd is checked after each call, so the token that finishes the text is still collected.
    // The call after it answers the empty string and sets atEnd.
    while (!text.atEnd()) {
        tokens.emplace_back(token.c_str());
        if (tokens.size() > 100) break;
        token = text.getNextToken(keepBlanks);
    }
    EXPECT_TRUE(token.isEmpty()) << "the end of the text gives an empty string";
    return tokens;
}

struct TokenCase {
    const char* name;
    const char* text;
    const char* delimiters;
    bool keepBlanks;
    Tokens expected;
};

// GoogleTest lists a case by its name instead of its bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizeTest, GivesEveryTokenThenTheEnd) {
    const TokenCase& c = GetParam();
    vok::T_STRING text(c.text);
    EXPECT_EQ(tokenize(text, c.delimiters, c.keepBlanks), c.expected);
}

// With blanks trimmed, " a , b ,,c" gives a, b, an empty field and c. A delimiter at either end,
// or standing alone, adds an empty token on that side, and a text of only blanks gives one empty
// token. An empty or null delimiter set answers the whole text as one token.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeTest,
    ::testing::Values(TokenCase{"BlanksTrimmed", " a , b ,,c", ",", false, {"a", "b", "", "c"}},
                      TokenCase{"BlanksKept", " a , b ,,c", ",", true, {" a ", " b ", "", "c"}},
                      TokenCase{"EmptyText", "", ",", false, {}}, TokenCase{"NoDelimiter", "a", ",", false, {"a"}},
                      TokenCase{"OnlyADelimiter", ",", ",", false, {"", ""}},
                      TokenCase{"DelimiterLast", "a;", ";", false, {"a", ""}},
                      TokenCase{"DelimiterFirst", ";a", ";", false, {"", "a"}},
                      TokenCase{"OnlyBlanks", "   ", ";", false, {""}},
                      TokenCase{"TabsAndLineEndsAreBlanks", "\tx \r\n", ";", false, {"x"}},
                      TokenCase{"SeveralDelimiters", "a/b;c", "/;", false, {"a", "b", "c"}},
                      TokenCase{"EmptyDelimiters", "a,b", "", false, {"a,b"}},
                      TokenCase{"NoDelimiters", "a,b", nullptr, false, {"a,b"}},
                      TokenCase{"FourParts", "user/secret/more/parts", "/", false, {"user", "secret", "more", "parts"}},
                      TokenCase{"AnsiBytes", "\xE4 ; \xF6", ";", false, {"\xE4", "\xF6"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(T_STRING, CallsAfterTheEndKeepGivingTheEnd) {
    vok::T_STRING text("a");
    // "a" has no delimiter, so the first token is already the whole text, yet atEnd is still
    // false. The end is reported by the next call, and every later call repeats it.
    EXPECT_STREQ(text.getFirstToken(",").c_str(), "a");
    EXPECT_FALSE(text.atEnd());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(text.getNextToken().isEmpty());
        EXPECT_TRUE(text.atEnd());
    }
}

TEST(T_STRING, IsAtEndBeforeTheFirstCallAndTokensAreNotTokenizing) {
    vok::T_STRING text("a,b");
    // A fresh T_STRING counts as ended until getFirstToken starts it. A returned token is a new
    // T_STRING that was never started, so tokenizing it answers nothing and leaves the source's
    // position at "b".
    EXPECT_TRUE(text.atEnd());
    EXPECT_TRUE(text.getNextToken().isEmpty());

    vok::T_STRING token = text.getFirstToken(",");
    EXPECT_TRUE(token.atEnd());
    EXPECT_TRUE(token.getNextToken().isEmpty());
    EXPECT_STREQ(text.getNextToken().c_str(), "b") << "tokenizing a token leaves the text alone";
}

TEST(T_STRING, DelimitersNeedNotOutliveTheFirstCall) {
    vok::T_STRING text("a|b|c");
    auto delimiters = std::make_unique<std::string>("|");
    // getFirstToken must keep its own copy of the delimiter set. The caller's string is changed
    // and freed before the next calls, which must still split on '|'.
    EXPECT_STREQ(text.getFirstToken(delimiters->c_str()).c_str(), "a");
    *delimiters = "b";  // whatever the caller does with its text afterwards
    delimiters.reset();
    EXPECT_STREQ(text.getNextToken().c_str(), "b");
    EXPECT_STREQ(text.getNextToken().c_str(), "c");
}

TEST(T_STRING, ACopyGoesOnFromTheSamePlaceOnItsOwn) {
    vok::T_STRING text("a,b,c");
    text.getFirstToken(",");
    // The copy takes over the source's position, and then each advances alone, so both answer "b"
    // next.
    vok::T_STRING copy(text);
    EXPECT_STREQ(copy.getNextToken().c_str(), "b");
    EXPECT_STREQ(copy.getNextToken().c_str(), "c");
    EXPECT_STREQ(text.getNextToken().c_str(), "b");

    // A copy of a temporary owns everything it needs.
    vok::T_STRING fromTemporary = [] {
        // local is destroyed on return, so fromTemporary can go on only if the copy carries the
        // delimiters and the position itself.
        vok::T_STRING local("x;y");
        local.getFirstToken(";");
        return local;
    }();
    EXPECT_STREQ(fromTemporary.getNextToken().c_str(), "y");
}

TEST(T_STRING, AssigningANewTextStartsOver) {
    vok::T_STRING text("a,b");
    text.getFirstToken(",");
    // Assigning a new text drops the position, so atEnd is true until getFirstToken is called
    // again.
    text = "c,d";
    EXPECT_TRUE(text.atEnd());
    EXPECT_STREQ(text.getFirstToken(",").c_str(), "c");
}

TEST(T_STRING, ATextCutBehindTheTokenizerEndsIt) {
    vok::T_STRING text("abcdef,x");
    EXPECT_STREQ(text.getFirstToken(",").c_str(), "abcdef");
    // After the first token the position lies past "abcdef". The cut leaves only two characters,
    // fewer than that position, so the next call answers nothing and ends the run.
    text.cutLeft(6);  // the remembered position now lies beyond the text ",x"
    EXPECT_TRUE(text.getNextToken().isEmpty());
    EXPECT_TRUE(text.atEnd());
}

TEST(T_STRING, TokensKeepTheCharacterSetOfTheText) {
    struct Case {
        vok::STRING text;
        int expected;
    };
    // Construction marks the text UTF-8 for fromUtf8, ANSI for a high byte and ASCII for plain
    // text. Each token must carry the same mark.
    const Case cases[] = {
        {vok::STRING::fromUtf8("\xC3\xA4;b"), vok::CHARSET_UTF8},
        {vok::STRING("\xE4;b"), vok::CHARSET_ANSI},
        {vok::STRING("a;b"), vok::CHARSET_ASCII},
    };
    for (const Case& c : cases) {
        vok::T_STRING text(c.text);
        EXPECT_EQ(text.getFirstToken(";").getCharset(), c.expected) << c.text.c_str();
    }
}

}  // namespace
