/*
 * Tests vok::TextReader: decoding UTF-8 input to one-byte character codes (the euro sign comes
 * back as 0x80) with '?' for bytes that do not decode, line and column counting with CR LF folded
 * to one line feed, giving characters back, reading a run with appendUntil, error messages marked
 * with the position, and opening files by name. Most tests are table driven. Each case either
 * lists every getNextChar result with the position after it, or reads the same bytes with a second
 * reader one character at a time and requires the same characters and positions.
 */
#include "vok/TextReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TemporaryDirectory.h"
#include "vok/exceptions.h"

namespace {

// One expected getNextChar result and the line and column the reader reports right after it; a c
// of 0 stands for the end of input.
struct Step {
    int c;
    int line;
    int column;
};

// An empty charset means the bytes pass through as they are; badCharacter is what hasBadCharacter
// must say once all steps are read.
struct DecodingCase {
    const char* name;
    std::string bytes;
    const char* charset;
    std::vector<Step> steps;  // every character with the position after it
    bool badCharacter;
};

// Worked trace: in "\xC3ab" the lead byte C3 is not followed by a continuation byte, so it yields
// '?' at 1.1 and 'a' is still read at 1.2. A line feed moves to the next line at column 0. At the
// end 0 comes back and the position stays (1.2 for "a\xE2\x82", 1.0 for empty input).
const DecodingCase decodingCases[] = {
    {"a-umlaut in UTF-8, charset in lower case", "\xC3\xA4", "utf-8", {{0xE4, 1, 1}, {0, 1, 1}}, false},
    {"euro sign", "\xE2\x82\xAC", "UTF-8", {{0x80, 1, 1}, {0, 1, 1}}, false},
    {"no Windows-1252 byte", "\xC4\x80x", "UTF-8", {{'?', 1, 1}, {'x', 1, 2}}, true},
    {"bytes as they are without the charset", "\xC3\xA4", "", {{0xC3, 1, 1}, {0xA4, 1, 2}}, false},
    {"other charset", "\xC3\xA4", "ISO-8859-1", {{0xC3, 1, 1}, {0xA4, 1, 2}}, false},
    {"broken sequence ends before a 7-bit byte",
     "\xC3"
     "ab",
     "UTF-8",
     {{'?', 1, 1}, {'a', 1, 2}, {'b', 1, 3}},
     true},
    {"broken sequence ends before a line feed", "\xE2\x82\nb", "UTF-8", {{'?', 1, 1}, {'\n', 2, 0}, {'b', 2, 1}}, true},
    {"sequence cut off by the end", "a\xE2\x82", "UTF-8", {{'a', 1, 1}, {'?', 1, 2}, {0, 1, 2}}, true},
    {"line feeds",
     "ab\nc\n\nd",
     "",
     {{'a', 1, 1}, {'b', 1, 2}, {'\n', 2, 0}, {'c', 2, 1}, {'\n', 3, 0}, {'\n', 4, 0}, {'d', 4, 1}},
     false},
    {"CR LF folds to one line feed",
     "a\r\nb\r\n",
     "",
     {{'a', 1, 1}, {'\n', 2, 0}, {'b', 2, 1}, {'\n', 3, 0}, {0, 3, 0}},
     false},
    {"a lone CR stays", "a\rb\r", "", {{'a', 1, 1}, {'\r', 1, 2}, {'b', 1, 3}, {'\r', 1, 4}, {0, 1, 4}}, false},
    {"empty input", "", "UTF-8", {{0, 1, 0}, {0, 1, 0}}, false},
};

TEST(TextReader, DecodesAndCountsLinesAndColumns) {
    for (const DecodingCase& c : decodingCases) {
        SCOPED_TRACE(c.name);
        std::istringstream input(c.bytes);
        vok::TextReader reader(input, "input");
        reader.setCharset(c.charset);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "character " << i);
            EXPECT_EQ(reader.getNextChar(), c.steps[i].c);
            EXPECT_EQ(reader.getPosition().line, c.steps[i].line);
            EXPECT_EQ(reader.getPosition().column, c.steps[i].column);
        }
        // Checked only after every step, so the flag holds once set, whichever character caused
        // it.
        EXPECT_EQ(reader.hasBadCharacter(), c.badCharacter);
    }
}

TEST(TextReader, GivingBackRestoresThePositionExactly) {
    // Each character is read, given back and read again; the position before and after
    // must be the same as when read once.
    const struct {
        const char* name;
        std::string bytes;
        const char* charset;
    } cases[] = {
        {"plain text with line ends", "ab\ncd\r\ne", ""},
        {"UTF-8 characters are not decoded twice",
         "x\xC3\xA4y\xE2\x82\xAC\n\xC3"
         "z",
         "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream once(c.bytes);
        std::istringstream twice(c.bytes);
        vok::TextReader expected(once);
        vok::TextReader reader(twice);
        expected.setCharset(c.charset);
        reader.setCharset(c.charset);
        // The reference reader drives the loop; the tested reader reads each character, gives it
        // back and reads it again.
        while (!expected.isEnd()) {
            const vok::TextPosition before = reader.getPosition();
            const int wanted = expected.getNextChar();
            const int first = reader.getNextChar();
            ASSERT_EQ(first, wanted);
            // Given back as the decoded code: in the UTF-8 case 0x80 for the euro sign must not be
            // decoded a second time from its three bytes.
            reader.putBackChar(first);
            EXPECT_EQ(reader.getPosition().line, before.line);
            EXPECT_EQ(reader.getPosition().column, before.column);
            EXPECT_FALSE(reader.isEnd());
            EXPECT_EQ(reader.getNextChar(), wanted);
            EXPECT_EQ(reader.getPosition().line, expected.getPosition().line);
            EXPECT_EQ(reader.getPosition().column, expected.getPosition().column);
        }
        EXPECT_TRUE(reader.isEnd());
    }
}

TEST(TextReader, SeveralCharactersCanBeGivenBack) {
    std::istringstream input("ab\ncd");
    vok::TextReader reader(input);
    std::string read;
    for (int i = 0; i < 4; ++i) read += static_cast<char>(reader.getNextChar());
    EXPECT_EQ(read, "ab\nc");
    for (auto it = read.rbegin(); it != read.rend(); ++it) reader.putBackChar(*it);
    EXPECT_EQ(reader.getPosition().line, 1);
    EXPECT_EQ(reader.getPosition().column, 0);
    std::string again;
    // 0 can stand for the end here because the input holds no NUL byte.
    for (int c = reader.getNextChar(); c != 0; c = reader.getNextChar()) again += static_cast<char>(c);
    EXPECT_EQ(again, "ab\ncd");
    EXPECT_EQ(reader.getPosition().line, 2);
    EXPECT_EQ(reader.getPosition().column, 2);
}

// Reading a run at once must leave the reader exactly as reading it one character at a time:
// the same characters, the same position, the same end, and the same positions when the last
// characters are given back.
TEST(TextReader, ARunReadsAsCharacterByCharacter) {
    const struct {
        const char* name;
        std::string bytes;
        const char* charset;
        std::string stops;
        bool giveBackFirst;  // a character given back before the run
    } cases[] = {
        {"plain run up to a stop", "abc<def", "", "<", false},
        {"run over line feeds", "ab\ncd\n\nefghijkl\nmn<", "", "<", false},
        {"CR LF and lone CR inside", "a\r\nb\rc\r\n<", "", "<", false},
        {"CR LF folds before a line-feed stop", "ab\r\ncd", "", "\n", false},
        {"the end ends the run", "abcdefghijklmnop\nq", "", "<", false},
        {"NUL bytes are characters", std::string("a\0b\0<", 6), "", "<", false},
        {"UTF-8 sequences decoded one by one", "x\xC3\xA4y\xE2\x82\xAC\n\xC3z<", "UTF-8", "<", false},
        {"8-bit bytes as they are", "\xC3\xA4\xA0=", "", "=", false},
        {"a character given back comes first", "ab=cd", "", "=", true},
        {"a run that starts inside a line ends past a line feed", "xabc\nde<", "", "<", true},
        {"stop at once", "<abc", "", "<", false},
        {"empty input", "", "", "<", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream once(c.bytes);
        std::istringstream run(c.bytes);
        vok::TextReader expected(once);
        vok::TextReader reader(run);
        expected.setCharset(c.charset);
        reader.setCharset(c.charset);
        // The run then starts with a character taken back from the reader rather than from the
        // stream.
        if (c.giveBackFirst) {
            expected.putBackChar(expected.getNextChar());
            reader.putBackChar(reader.getNextChar());
        }
        // Indexed by the unsigned byte value, so 8-bit stop characters map to 128..255 instead of
        // negative indices.
        vok::TextReader::StopSet stops{};
        for (const char stop : c.stops) stops[static_cast<unsigned char>(stop)] = true;

        std::string wanted;
        for (int ch = expected.getNextChar();; ch = expected.getNextChar()) {
            // A 0 ends the reference loop only when isEnd agrees, since NUL bytes inside the input
            // are ordinary characters.
            if (ch == 0 && expected.isEnd()) break;
            if (stops[static_cast<std::size_t>(ch)]) {
                // The stop character is given back, so neither reader consumes it; the getNextChar
                // comparison after the run checks this.
                expected.putBackChar(ch);
                break;
            }
            wanted += static_cast<char>(ch);
        }
        std::string text = "before:";
        reader.appendUntil(text, stops);
        EXPECT_EQ(text, "before:" + wanted);
        EXPECT_EQ(reader.isEnd(), expected.isEnd());
        EXPECT_EQ(reader.getPosition().line, expected.getPosition().line);
        EXPECT_EQ(reader.getPosition().column, expected.getPosition().column);
        EXPECT_EQ(reader.getNextChar(), expected.getNextChar());
        // After a run, up to 8 of its characters must be givable back with the same positions as
        // after single reads, so appendUntil has to keep the position history that getNextChar
        // keeps.
        for (std::size_t back = 0; back < 8 && back < wanted.size(); ++back) {
            SCOPED_TRACE(testing::Message() << "given back " << back + 1);
            expected.putBackChar(0);
            reader.putBackChar(0);
            EXPECT_EQ(reader.getPosition().line, expected.getPosition().line);
            EXPECT_EQ(reader.getPosition().column, expected.getPosition().column);
        }
    }
}

TEST(TextReader, ErrorsCarryLineAndColumn) {
    std::istringstream input("<a>\n  <b");
    vok::TextReader reader(input, "doc.xml");
    for (int i = 0; i < 7; ++i) reader.getNextChar();
    reader.reportError("PCDATA not allowed here");
    // No read happens between the two reports, so both carry 2.3, in the form "line.column:
    // message".
    reader.reportError("second");
    ASSERT_EQ(reader.getErrors().getCount(), 2u);
    EXPECT_STREQ(reader.getErrors()[0].c_str(), "2.3: PCDATA not allowed here");
    EXPECT_STREQ(reader.getErrors()[1].c_str(), "2.3: second");
    EXPECT_STREQ(reader.getSourceName().c_str(), "doc.xml");
}

TEST(TextReader, OpensAFileByName) {
    TemporaryDirectory directory;
    // The file name is written as UTF-8 bytes for "tä.txt".
    writeFile(directory.path("t\xC3\xA4.txt"), "x\r\ny");
    // A Windows-1252 name reaches the UTF-8 file.
    vok::STRING name((directory.getRoot() + "/t\xE4.txt").c_str());
    vok::TextReader reader(name);
    EXPECT_STREQ(reader.getSourceName().c_str(), name.c_str());
    EXPECT_EQ(reader.getNextChar(), 'x');
    EXPECT_EQ(reader.getNextChar(), '\n');
    EXPECT_EQ(reader.getNextChar(), 'y');
    // The end is not reported after the last character, only once a read has returned 0.
    EXPECT_FALSE(reader.isEnd());
    EXPECT_EQ(reader.getNextChar(), 0);
    EXPECT_TRUE(reader.isEnd());
}

TEST(TextReader, MissingFileRaisesOpenReadError) {
    TemporaryDirectory directory;
    const std::string missing = directory.path("missing.xml");
    // Only the start of the message is compared, because the text after "Caused by: " depends on
    // the system's error description.
    expectErrorStartingWith<vok::OpenReadError>([&] { vok::TextReader reader(missing.c_str()); },
                                                "File Open For Read Failed: " + missing + ": Caused by: ");
}

}  // namespace
