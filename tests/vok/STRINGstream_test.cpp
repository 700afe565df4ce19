/*
 * Tests the streams that read and write a vok::STRING through the pointer passed at construction.
 * Input streams are read one character at a time or with formatted extraction, over texts long
 * enough to need several refills. Output streams are checked to change the string only on flush or
 * destruction. The combined stream is driven with interleaved reads and writes, seeks, tell,
 * put-back and in_avail. Each expectation pins down how the two positions relate: writes land at
 * the string's end, while the read position stays where reading left it.
 */
#include "vok/STRINGstream.h"

#include <gtest/gtest.h>

#include <string>

#include "vok/STRING_BUFFER.h"

namespace {

// Collects characters one get() at a time until get() answers eof. That final get() sets the eof
// and fail bits, which later tests clear before they use the stream again.
std::string readAll(std::istream& in) {
    std::string text;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) text += static_cast<char>(c);
    return text;
}

TEST(STRINGstream, InputReadsEveryCharacterThenEnd) {
    const struct {
        const char* text;
    } cases[] = {{""}, {"abc"}, {"12345678"}, {"123456789"}, {"a somewhat longer text that spans several refills"}};
    // The empty text must answer eof at once, and the longest text needs several refills, so every
    // case ends with the eof bit set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vok::STRING text(c.text);
        vok::iSTRINGstream in(&text);
        EXPECT_EQ(readAll(in), c.text);
        EXPECT_TRUE(in.eof());
    }
}

// Extraction skips the blanks between fields and stops each field at the next blank, so the number
// and the following word must be read past any refill of the get area.
TEST(STRINGstream, FormattedInputAcrossBufferRefills) {
    vok::STRING text("first 12345678 third-word\nsecond line");
    vok::iSTRINGstream in(&text);
    std::string word, rest;
    long number = 0;
    in >> word >> number >> rest;
    EXPECT_EQ(word, "first");
    EXPECT_EQ(number, 12345678);
    EXPECT_EQ(rest, "third-word");
    // get() consumes the newline left after "third-word". Without it, getline would answer an
    // empty line.
    in.get();
    std::getline(in, rest);
    EXPECT_EQ(rest, "second line");
}

// While "xy" sits in the stream's buffer the string still reads "ab". flush appends it, and the
// stream's destruction at the block's end appends the pending "z".
TEST(STRINGstream, OutputReachesTheStringOnFlushAndAtTheEnd) {
    vok::STRING text("ab");
    {
        vok::oSTRINGstream out(&text);
        out << "xy";
        EXPECT_STREQ(text.c_str(), "ab") << "written before a flush";
        out.flush();
        EXPECT_STREQ(text.c_str(), "abxy");
        out << "z";
    }
    EXPECT_STREQ(text.c_str(), "abxyz") << "the stream's end flushes";
}

// One write() of twenty characters and twenty single put() calls must append the same bytes, so
// the bulk path and the one-character path agree.
TEST(STRINGstream, WritingAtOnceEqualsWritingOneByOne) {
    const std::string twenty = "0123456789abcdefghij";
    vok::STRING whole;
    vok::STRING single;
    {
        vok::oSTRINGstream out(&whole);
        out.write(twenty.data(), static_cast<std::streamsize>(twenty.size()));
    }
    {
        vok::oSTRINGstream out(&single);
        for (char c : twenty) out.put(c);
    }
    EXPECT_EQ(std::string(whole.c_str()), twenty);
    EXPECT_EQ(std::string(single.c_str()), twenty);
}

// The string starts as UTF-8. The single high byte written through the stream must come out as the
// same two bytes the string began with, followed by '!'.
TEST(STRINGstream, HighBytesIntoAUtf8StringAreEncoded) {
    vok::STRING text = vok::STRING::fromUtf8("\xC3\xA4");
    ASSERT_EQ(text.getCharset(), vok::CHARSET_UTF8);
    {
        vok::oSTRINGstream out(&text);
        out << "\xE4!";
    }
    EXPECT_STREQ(text.c_str(), "\xC3\xA4\xC3\xA4!");
}

// Reading 'a' loads the get area from the string. The write then appends to the string itself, and
// the later reads must go on past the text loaded before the write.
TEST(STRINGstream, InterleavedReadsAndWritesKeepTheirOwnPositions) {
    vok::STRING text("abcdefghij");
    vok::ioSTRINGstream io(&text);
    EXPECT_EQ(io.get(), 'a');
    io << "XY" << std::flush;  // appended while the get area still holds b..h
    EXPECT_STREQ(text.c_str(), "abcdefghijXY");
    EXPECT_EQ(readAll(io), "bcdefghijXY");

    // readAll ended on eof, which set the fail bit. Without clear(), the next << and get() would
    // do nothing.
    io.clear();
    io << "Z";  // pending output is seen by the next read
    EXPECT_EQ(io.get(), 'Z');
}

// The string is read to its end and "de" is written without a flush. seekg(0) must then rewind
// over the whole string, including that output, so the second read gives all five characters.
TEST(STRINGstream, SeekAfterTheEndReadsEverythingAgain) {
    vok::STRING text("abc");
    vok::ioSTRINGstream io(&text);
    EXPECT_EQ(readAll(io), "abc");
    io.clear();
    io << "de";
    io.seekg(0);
    EXPECT_EQ(readAll(io), "abcde");
}

// Every case starts at position 3 in a ten-character text, and only positions 0 to 10 are valid.
// For example, -3 from cur gives 0, while -4 gives -1 and 8 gives 11, so both of those fail.
TEST(STRINGstream, SeekingInsideWorksAndOutsideFails) {
    const struct {
        std::streamoff offset;
        std::ios_base::seekdir direction;
        int expected;  // the position, -1 for a failed seek
    } cases[] = {
        {0, std::ios_base::beg, 0},   {4, std::ios_base::beg, 4},   {10, std::ios_base::beg, 10},
        {11, std::ios_base::beg, -1}, {-1, std::ios_base::beg, -1}, {0, std::ios_base::end, 10},
        {-3, std::ios_base::end, 7},  {1, std::ios_base::end, -1},  {-11, std::ios_base::end, -1},
        {2, std::ios_base::cur, 5},   {-3, std::ios_base::cur, 0},  {-4, std::ios_base::cur, -1},
        {8, std::ios_base::cur, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.direction);
        vok::STRING text("0123456789");
        vok::iSTRINGstream in(&text);
        in.ignore(3);  // the current position is 3
        const std::streampos result = in.rdbuf()->pubseekoff(c.offset, c.direction, std::ios_base::in);
        EXPECT_EQ(static_cast<int>(result), c.expected);
        // A failed seek leaves the reading position where it was.
        const char next = c.expected < 0 ? '3' : c.expected < 10 ? static_cast<char>('0' + c.expected) : 0;
        const int got = in.get();
        // A seek to 10 leaves nothing to read, so get() must answer eof. After a failed seek,
        // reading continues at '3'.
        EXPECT_EQ(got, next ? next : std::char_traits<char>::eof());
    }
}

TEST(STRINGstream, TellReportsTheReadAndWritePositions) {
    vok::STRING text("abcdefghijkl");
    vok::ioSTRINGstream io(&text);
    // The read position stops at 9. Writing two characters moves the put position to 12 + 2 = 14,
    // the new end, and tellg still answers 9.
    io.ignore(9);
    EXPECT_EQ(io.tellg(), 9);
    io << "mn";
    EXPECT_EQ(io.tellp(), 14) << "output always goes to the end";
    EXPECT_EQ(io.tellg(), 9);
}

TEST(STRINGstream, EightCharactersCanBePutBackBeyondTheGetArea) {
    vok::STRING text("abc");
    vok::iSTRINGstream in(&text);
    EXPECT_EQ(readAll(in), "abc");
    in.clear();
    // After the text is read out, "cba" goes back over the characters just read. "12345678" is put
    // back in reverse order in front of them, so it reads forward. A ninth put-back fails and sets
    // badbit, which the clear() below resets.
    for (char c : std::string("cba")) ASSERT_TRUE(in.putback(c)) << c;
    const std::string extra = "12345678";
    for (auto it = extra.rbegin(); it != extra.rend(); ++it) ASSERT_TRUE(in.putback(*it)) << *it;
    EXPECT_FALSE(in.putback('9')) << "the ninth put-back beyond the get area";
    in.clear();
    EXPECT_EQ(readAll(in), "12345678abc");
}

TEST(STRINGstream, AvailableCharactersCountPendingOutput) {
    vok::STRING text("abcd");
    vok::ioSTRINGstream io(&text);
    EXPECT_EQ(io.rdbuf()->in_avail(), 4);
    io << "ef";
    // in_avail counts the unread characters plus the unflushed output: 4 + 2 = 6. Once all six are
    // consumed it answers -1, the streambuf value meaning a read would fail.
    EXPECT_EQ(io.rdbuf()->in_avail(), 6);
    io.ignore(6);
    EXPECT_EQ(io.rdbuf()->in_avail(), -1) << "nothing left: a read would fail";
}

}  // namespace
