/*
 * Tests CSV reading in vok/csv. readCSVLine splits one record into fields and returns the
 * separator in force; nextCSVLine also reports whether a record is Read, Unfinished or at the End;
 * readCSVField reads one field at a time. makeFieldSet, readCSVRecord and nextCSVRecord pair the
 * fields with the names of a header line in a FieldSet. With no separator given, the first
 * unquoted, unescaped ',' or ';' of a line decides the separator for that line only. splitWords
 * and findInStringList are checked at the end.
 */
#include "vok/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "vok/ArrayOfStrings.h"
#include "vok/UnorderedMap.h"

namespace {

using Fields = std::vector<std::string>;
using vok::CSVEscape;

// Copies the fields into std::strings, so that whole lines compare with == and print readably in
// failures.
Fields toFields(const vok::ArrayOfStrings& line) {
    Fields fields;
    for (const vok::STRING& field : line) fields.emplace_back(field.c_str());
    return fields;
}

vok::ArrayOfStrings toLine(const Fields& fields) {
    vok::ArrayOfStrings line;
    for (const std::string& field : fields) line.push(vok::STRING(field.c_str()));
    return line;
}

// Every line of the stream, each deciding its own separator, as the callers read files.
std::vector<Fields> readAllLines(std::istream& in) {
    std::vector<Fields> lines;
    vok::ArrayOfStrings line;
    while (in.good()) {
        vok::readCSVLine(in, line);
        lines.push_back(toFields(line));
    }
    return lines;
}

std::vector<Fields> readAllLines(const std::string& text) {
    std::istringstream in(text);
    return readAllLines(in);
}

// The separator is 0 when the line holds no separator at all; escape defaults to backslash
// escapes, and rows set it only to read backslashes literally.
struct LineCase {
    const char* name;
    std::string text;
    Fields expected;
    char separator;  // in force at the end of the line
    CSVEscape escape = CSVEscape::Backslash;
};

// GoogleTest lists a case by its name instead of its bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ReadCSVLineTest : public ::testing::TestWithParam<LineCase> {};

// The field left over from before proves that readCSVLine replaces the line's content. Passing 0
// as the separator lets the line detect its own.
TEST_P(ReadCSVLineTest, ReadsTheFieldsOfOneLine) {
    const LineCase& c = GetParam();
    std::istringstream in(c.text);
    vok::ArrayOfStrings line;
    line.push(vok::STRING("left over from before"));
    EXPECT_EQ(vok::readCSVLine(in, line, 0, c.escape), c.separator);
    EXPECT_EQ(toFields(line), c.expected);
}

// An empty last field is dropped even when it is quoted ("x,\"\"" gives one field, while ",\n"
// keeps just the empty first field). With backslash escapes, an escaped line break joins the
// record ("ab") and CRLF inside quotes becomes LF. With CSVEscape::None, a backslash is plain
// text: a line break ends the record, and CRs inside quotes are kept while CRs outside are
// dropped. A NUL byte is dropped in either mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCSVLineTest,
    ::testing::Values(
        // Quoting.
        LineCase{"QuotedSeparator", "a,\"b,c\",d\n", {"a", "b,c", "d"}, ','},
        LineCase{"DoubledQuote", "\"a\"\"b\";c\n", {"a\"b", "c"}, ';'},
        LineCase{"OnlyADoubledQuote", "\"\"\"\"\n", {"\""}, 0},
        LineCase{"QuoteInsideUnquotedField", "ab\"c,d\n", {"ab\"c", "d"}, ','},
        LineCase{"EmptyQuotedFieldFirst", "\"\",x\n", {"", "x"}, ','},
        LineCase{"EmptyQuotedFieldLast", "x,\"\"\n", {"x"}, ','},
        LineCase{"TextAfterClosingQuoteDropped", "\"ab\"cd,e\n", {"ab", "e"}, ','},
        LineCase{"BlanksAfterClosingQuoteDropped", "\"a\"  ;b\n", {"a", "b"}, ';'},
        LineCase{"LineBreakInQuotes", "\"l1\nl2\",x\n", {"l1\nl2", "x"}, ','},
        LineCase{"CrLfInQuotesKeepsLf", "\"l1\r\nl2\",x\r\n", {"l1\nl2", "x"}, ','},
        LineCase{"UnclosedQuoteAtEnd", "\"a,b", {"a,b"}, 0},
        // Separator detection.
        LineCase{"SemicolonFirst", "x;y,z\n", {"x", "y,z"}, ';'}, LineCase{"CommaFirst", "x,y;z\n", {"x", "y;z"}, ','},
        LineCase{"QuotedSeparatorDecidesNothing", "\"a;b\",c;d\n", {"a;b", "c;d"}, ','},
        LineCase{"EscapedSeparatorDecidesNothing", "a\\;b,c;d\n", {"a;b", "c;d"}, ','},
        // Backslash escapes.
        LineCase{"EscapedSeparator", "a\\,b\n", {"a,b"}, 0}, LineCase{"EscapedQuote", "a\\\"b\n", {"a\"b"}, 0},
        LineCase{"EscapedQuoteInsideQuotes", "\"a\\\"b\",c\n", {"a\"b", "c"}, ','},
        LineCase{"EscapedBackslash", "a\\\\b\n", {"a\\b"}, 0}, LineCase{"EscapedCr", "a\\\rb\n", {"a\rb"}, 0},
        LineCase{"EscapedLfContinuesTheRecord", "a\\\nb,c\n", {"ab", "c"}, ','},
        LineCase{"BackslashAtEndOfStream", "a\\", {"a"}, 0},
        // Backslashes read as written (exports of other programs).
        LineCase{"LiteralPath", "C:\\temp\\x,y\n", {"C:\\temp\\x", "y"}, ',', CSVEscape::None},
        LineCase{"LiteralBackslashBeforeSeparator", "a\\,b\n", {"a\\", "b"}, ',', CSVEscape::None},
        LineCase{"LiteralBackslashBeforeClosingQuote", "\"C:\\dir\\\";x\n", {"C:\\dir\\", "x"}, ';', CSVEscape::None},
        LineCase{"LiteralBackslashBeforeLf", "a\\\nb\n", {"a\\"}, 0, CSVEscape::None},
        // Other programs' line breaks inside quotes come back as written; CRs outside them do not.
        LineCase{"CrLfInQuotesOfOtherPrograms", "\"l1\r\nl2\",x\r\n", {"l1\r\nl2", "x"}, ',', CSVEscape::None},
        LineCase{"CrInQuotesOfOtherPrograms", "\"a\rb\r\";\"\r\"\r\n", {"a\rb\r", "\r"}, ';', CSVEscape::None},
        LineCase{"CrOutsideQuotesOfOtherPrograms", "a\rb,\"c\"\r,d\r\n", {"ab", "c", "d"}, ',', CSVEscape::None},
        // Line ends and empty fields.
        LineCase{"CrLf", "a,b\r\n", {"a", "b"}, ','}, LineCase{"StrayCrDropped", "a\rb\n", {"ab"}, 0},
        LineCase{"NoLineEndAtEndOfStream", "a,b", {"a", "b"}, ','}, LineCase{"EmptyLine", "\n", {}, 0},
        LineCase{"EmptyCrLfLine", "\r\n", {}, 0}, LineCase{"EmptyStream", "", {}, 0},
        LineCase{"EmptyFieldsBetween", "a,,b\n", {"a", "", "b"}, ','},
        LineCase{"TrailingSeparatorDropsEmptyLastField", "a;b;\n", {"a", "b"}, ';'},
        LineCase{"OnlyASeparator", ",\n", {""}, ','},
        LineCase{"NulByteDropped", std::string("a\0b,c\n", 6), {"ab", "c"}, ','}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The first line decides ';' and the second decides ',', so the other character stays plain text
// within each line.
TEST(ReadCSVLine, EachLineDecidesItsOwnSeparator) {
    const std::vector<Fields> expected = {{"a", "b,c"}, {"d", "e;f"}, {}};
    EXPECT_EQ(readAllLines("a;b,c\nd,e;f\n"), expected);
}

// A separator that is passed in is never replaced by detection, and it is returned unchanged.
TEST(ReadCSVLine, AGivenSeparatorStaysInForce) {
    struct Case {
        char given;
        const char* text;
        Fields expected;
    };
    const Case cases[] = {
        {';', "a,b;c\n", {"a,b", "c"}},
        {',', "x;y,z\n", {"x;y", "z"}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        vok::ArrayOfStrings line;
        EXPECT_EQ(vok::readCSVLine(in, line, c.given), c.given) << c.text;
        EXPECT_EQ(toFields(line), c.expected) << c.text;
    }
}

// Every LF becomes CRLF, including the one inside the quoted "two\nlines". The default mode turns
// that back into LF, so both texts give the same fields.
TEST(ReadCSVLine, CrLfAndLfFilesReadAlike) {
    const std::string lf = "ID;Project;Title\n\"1\";\"P\";\"two\nlines\"\n2;Q;\"say \"\"hi\"\"\"\n";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::vector<Fields> expected = {
        {"ID", "Project", "Title"}, {"1", "P", "two\nlines"}, {"2", "Q", "say \"hi\""}, {}};
    EXPECT_EQ(readAllLines(lf), expected);
    EXPECT_EQ(readAllLines(crlf), expected);
}

// Hands the text out a few bytes at a time, as file and string stream buffers with small buffers do,
// so that fields, quotes and escapes straddle the refills. Like a file buffer it refills one window,
// so bytes of an earlier chunk are gone once the next one is read.
class ChunkedBuffer : public std::streambuf {
public:
    // Each refill copies at most chunk bytes; the tests use chunk sizes of 1 and more.
    ChunkedBuffer(std::string text, std::size_t chunk) : m_text(std::move(text)), m_window(chunk, '\0') {}

protected:
    // Copies the next bytes over the previous window, points the get area at them, and returns the
    // first byte without consuming it. For example, 10 bytes in chunks of 3 refill with 3, 3, 3
    // and 1 bytes, and then report eof.
    int_type underflow() override {
        if (m_handedOut == m_text.size()) return traits_type::eof();
        const std::size_t n = std::min(m_window.size(), m_text.size() - m_handedOut);
        m_text.copy(m_window.data(), n, m_handedOut);
        m_handedOut += n;
        setg(m_window.data(), m_window.data(), m_window.data() + n);
        // to_int_type keeps a byte such as 0xE4 from becoming a negative value that could equal
        // eof.
        return traits_type::to_int_type(m_window[0]);
    }

private:
    std::string m_text;
    std::string m_window;
    // The number of text bytes already copied into windows; once it reaches m_text.size(), every
    // later underflow reports eof.
    std::size_t m_handedOut = 0;
};

TEST(ReadCSVLine, ReadsAlikeWhateverTheStreamBuffersChunkSize) {
    const std::string text =
        "plain;\"quoted \"\"x\"\" ;\";\"ab\"cd;a\\;b;C:\\\\x\r\n"
        "\"multi\r\nline\",\xE4\xF6\xFC,tail\r\n";
    // The unchunked reading is asserted against the known fields first, so each chunked run is
    // compared with correct values, not just with itself.
    const std::vector<Fields> expected = readAllLines(text);
    ASSERT_EQ(expected,
              (std::vector<Fields>{
                  {"plain", "quoted \"x\" ;", "ab", "a;b", "C:\\x"}, {"multi\nline", "\xE4\xF6\xFC", "tail"}, {}}));
    // Chunk sizes of 1, 2, 3, 5 and 8 place the doubled quotes, the escapes and the CRLF at
    // different refill edges.
    for (std::size_t chunk : {1, 2, 3, 5, 8}) {
        ChunkedBuffer buffer(text, chunk);
        std::istream in(&buffer);
        EXPECT_EQ(readAllLines(in), expected) << "chunks of " << chunk;
    }
}

// Without a line end, reading hits end of file and the stream is no longer good; readAllLines
// relies on this to stop without an extra empty record.
TEST(ReadCSVLine, StreamStateTellsWhetherTheLastLineHadALineEnd) {
    struct Case {
        const char* text;
        bool goodAfterFirstLine;
    };
    const Case cases[] = {{"a,b\n", true}, {"a,b\r\n", true}, {"a,b", false}};
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        vok::ArrayOfStrings line;
        vok::readCSVLine(in, line);
        EXPECT_EQ(toFields(line), (Fields{"a", "b"})) << c.text;
        EXPECT_EQ(in.good(), c.goodAfterFirstLine) << c.text;
    }
}

// A stream that has already failed yields no fields, clears the old content, and returns the given
// separator.
TEST(ReadCSVLine, AFailedStreamGivesNoFields) {
    std::istringstream in("a,b\n");
    in.setstate(std::ios_base::failbit);
    vok::ArrayOfStrings line;
    line.push(vok::STRING("old"));
    EXPECT_EQ(vok::readCSVLine(in, line, ';'), ';');
    EXPECT_TRUE(line.isEmpty());
}

// Every step of nextCSVLine up to the end: "Read" with the fields joined by '|', "Unfinished".
std::vector<std::string> nextLines(const std::string& text, vok::CSVLastLine lastLine) {
    std::istringstream in(text);
    vok::ArrayOfStrings line;
    std::vector<std::string> steps;
    // At most 10 calls, so a reader that never reports End fails the test instead of looping
    // forever.
    for (int guard = 0; guard < 10; ++guard) {
        const vok::CSVLine found = vok::nextCSVLine(in, line, lastLine);
        if (found == vok::CSVLine::End) {
            EXPECT_TRUE(line.isEmpty()) << text;
            return steps;
        }
        std::string step = found == vok::CSVLine::Read ? "Read" : "Unfinished";
        for (const vok::STRING& field : line) step += std::string(" ") + field.c_str();
        steps.push_back(step);
    }
    ADD_FAILURE() << "no end: " << text;
    return steps;
}

// With Whole, a last line without its break is still read; with Pending, it is reported as
// Unfinished, including a CRLF cut after the CR and a quoted line break left open. A lone CR after
// the final break forms no record in either mode, and an empty line inside the text is read as a
// record with no fields.
TEST(NextCSVLine, ALastLineWithoutItsBreakIsReadOrLeftAsTheCallerStates) {
    using Steps = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string text;
        Steps whole, pending;
    };
    const Case cases[] = {
        {"LF with the final break", "a,b\nc,d\n", {"Read a b", "Read c d"}, {"Read a b", "Read c d"}},
        {"LF without it", "a,b\nc,d", {"Read a b", "Read c d"}, {"Read a b", "Unfinished"}},
        {"CR LF with the final break", "a,b\r\nc,d\r\n", {"Read a b", "Read c d"}, {"Read a b", "Read c d"}},
        {"CR LF without it", "a,b\r\nc,d", {"Read a b", "Read c d"}, {"Read a b", "Unfinished"}},
        {"CR LF cut after the CR", "a,b\r\nc,d\r", {"Read a b", "Read c d"}, {"Read a b", "Unfinished"}},
        {"one line without a break", "x", {"Read x"}, {"Unfinished"}},
        {"a quoted line break still open", "a\n\"c\nd", {"Read a", "Read c\nd"}, {"Read a", "Unfinished"}},
        {"an empty line inside", "a\n\nb\n", {"Read a", "Read", "Read b"}, {"Read a", "Read", "Read b"}},
        {"only a line break", "\n", {"Read"}, {"Read"}},
        {"a CR after the last break", "a\n\r", {"Read a"}, {"Read a"}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextLines(c.text, vok::CSVLastLine::Whole), c.whole) << c.name;
        EXPECT_EQ(nextLines(c.text, vok::CSVLastLine::Pending), c.pending) << c.name;
    }
}

TEST(NextCSVLine, AFailedStreamIsTheEnd) {
    std::istringstream in("a,b\n");
    in.setstate(std::ios_base::failbit);
    vok::ArrayOfStrings line;
    line.push(vok::STRING("old"));
    EXPECT_EQ(vok::nextCSVLine(in, line, vok::CSVLastLine::Whole), vok::CSVLine::End);
    EXPECT_TRUE(line.isEmpty());
}

TEST(ReadCSVField, ReportsTheEndOfTheRecordAndTheSeparator) {
    std::istringstream in("a;b,c\nd");
    vok::STRING field("previous");
    char separator = 0;
    struct Step {
        const char* field;
        int endOfRecord;
        char separator;
    };
    // The ';' learned from the first field stays, so ',' is ordinary text in "b,c". A field that
    // ends its record returns 1, end of file counts as an end, and the final call past the end
    // gives an empty field.
    const Step steps[] = {{"a", 0, ';'}, {"b,c", 1, ';'}, {"d", 1, ';'}, {"", 1, ';'}};
    for (const Step& step : steps) {
        EXPECT_EQ(vok::readCSVField(in, field, &separator), step.endOfRecord) << step.field;
        EXPECT_STREQ(field.c_str(), step.field);
        EXPECT_EQ(separator, step.separator) << step.field;
    }
}

// With no separator variable, ';' and ',' both end a field: "a;b,c" gives a and b with 0, then c
// with 1.
TEST(ReadCSVField, WithoutASeparatorVariableBothCharactersEndAField) {
    std::istringstream in("a;b,c");
    vok::STRING field;
    EXPECT_EQ(vok::readCSVField(in, field, nullptr), 0);
    EXPECT_EQ(vok::readCSVField(in, field, nullptr), 0);
    EXPECT_STREQ(field.c_str(), "b");
    EXPECT_EQ(vok::readCSVField(in, field, nullptr), 1);
    EXPECT_STREQ(field.c_str(), "c");
}

TEST(ReadCSVField, FieldsGetTheirCharacterSetDetected) {
    std::istringstream in("abc;\xE4rger\n");
    vok::STRING field;
    vok::readCSVField(in, field, nullptr);
    // Seven-bit text is marked as ASCII, and a byte such as 0xE4 marks the field as ANSI.
    EXPECT_EQ(field.getCharset(), vok::CHARSET_ASCII);
    vok::readCSVField(in, field, nullptr);
    EXPECT_STREQ(field.c_str(), "\xE4rger");
    EXPECT_EQ(field.getCharset(), vok::CHARSET_ANSI);
}

// Plain text of every length, across the blocks the reader tests at once, ends at the separator
// and is marked by its bytes: a byte of 0x80 or above anywhere makes it Windows-1252, a tab is
// plain 7-bit text.
TEST(ReadCSVField, PlainTextOfAnyLengthEndsAtTheSeparatorWithItsMark) {
    // Position −1 places no odd byte; every other position replaces one 'x' with the odd byte, for
    // lengths 1 to 40.
    for (int length = 1; length <= 40; ++length) {
        for (int position = -1; position < length; ++position) {
            for (char odd : {'\xE4', '\t'}) {
                std::string text(static_cast<size_t>(length), 'x');
                if (position >= 0) text[static_cast<size_t>(position)] = odd;
                std::istringstream in(text + ";y\n");
                vok::STRING field;
                char separator = 0;
                EXPECT_EQ(vok::readCSVField(in, field, &separator), 0);
                EXPECT_EQ(separator, ';');
                EXPECT_EQ(std::string(field.c_str()), text) << length << " " << position;
                // Only the high byte changes the mark; a tab leaves the field ASCII.
                const bool high = position >= 0 && odd == '\xE4';
                EXPECT_EQ(field.getCharset(), high ? vok::CHARSET_ANSI : vok::CHARSET_ASCII)
                    << length << " " << position;
            }
        }
    }
}

struct PairCase {
    const char* name;
    Fields header;
    Fields values;
    // The number of header names that received a value, which is the smaller of the two counts, as
    // the rows show.
    int paired;
    Fields expected;  // the field values in header order
};

void PrintTo(const PairCase& c, std::ostream* out) { *out << c.name; }

class MakeFieldSetTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(MakeFieldSetTest, PairsValuesWithHeaderNames) {
    const PairCase& c = GetParam();
    vok::FieldSet record;
    // The stale field shows that makeFieldSet replaces the record's content. The record always
    // ends with one string field per header name, and names without a value get "".
    record.setField("stale", vok::DynamicVar("old"));
    EXPECT_EQ(vok::makeFieldSet(toLine(c.header), toLine(c.values), record), c.paired);
    ASSERT_EQ(record.getCount(), c.header.size());
    for (std::size_t i = 0; i < c.header.size(); ++i) {
        EXPECT_STREQ(record[i].name.c_str(), c.header[i].c_str());
        EXPECT_EQ(record[i].value.getType(), vok::DynamicVar::TYPE_STRING);
        EXPECT_STREQ(record[i].value.toString().c_str(), c.expected[i].c_str()) << c.header[i];
    }
}

// In the RepeatedName case, "x" and "X" each keep their own position and value.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeFieldSetTest,
    ::testing::Values(PairCase{"AsManyValuesAsNames", {"a", "b", "c"}, {"1", "2", "3"}, 3, {"1", "2", "3"}},
                      PairCase{"MissingValuesAreEmpty", {"a", "b", "c"}, {"1", "2"}, 2, {"1", "2", ""}},
                      PairCase{"SurplusValuesIgnored", {"a", "b", "c"}, {"1", "2", "3", "4"}, 3, {"1", "2", "3"}},
                      PairCase{"NoValues", {"a", "b"}, {}, 0, {"", ""}}, PairCase{"NoHeader", {}, {"1"}, 0, {}},
                      PairCase{"RepeatedName", {"x", "X"}, {"1", "2"}, 2, {"1", "2"}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// findField ignores case and returns the first match, so "project" at index 2 is never found; an
// unknown name gives −1.
TEST(MakeFieldSet, NamesMatchWithoutRegardToCaseAndTheFirstRepeatWins) {
    vok::FieldSet record;
    vok::makeFieldSet(toLine({"Project", "TITLE", "project"}), toLine({"P", "T", "other"}), record);
    EXPECT_EQ(record.findField("PROJECT"), 0);
    EXPECT_EQ(record.findField("title"), 1);
    EXPECT_EQ(record.findField("ID"), -1);
}

// The value's character set is kept in the record: UTF-8 for the first value and ANSI for the raw
// 0xE4.
TEST(MakeFieldSet, ValuesKeepAKnownCharacterSet) {
    vok::ArrayOfStrings values;
    values.push(vok::STRING::fromUtf8("\xC3\xA4"));
    values.push(vok::STRING("\xE4", 1));
    vok::FieldSet record;
    vok::makeFieldSet(toLine({"utf8", "ansi"}), values, record);
    EXPECT_EQ(record[0].value.toString().getCharset(), vok::CHARSET_UTF8);
    EXPECT_STREQ(record[0].value.toString().c_str(), "\xC3\xA4");
    EXPECT_EQ(record[1].value.toString().getCharset(), vok::CHARSET_ANSI);
}

// Each record detects its own separator. The quoted ';' stays inside "Dach; neu", the one-field
// "Garten" pairs 1 and leaves the other values empty, and the last line's extra field is ignored.
// Because that last line has no line end, the stream is no longer good afterwards.
TEST(ReadCSVRecord, ReadsATaskFileRecordByRecord) {
    std::istringstream in(
        "\"PROJECT\",\"TITLE\",\"ID\"\r\n"
        "\"Haus\",\"Dach; neu\",\"7\"\r\n"
        "\"Garten\"\r\n"
        "Keller;Licht;9;extra");
    vok::ArrayOfStrings header;
    vok::readCSVLine(in, header);
    struct Expected {
        int paired;
        const char* project;
        const char* title;
        const char* id;
        bool good;
    };
    const Expected records[] = {
        {3, "Haus", "Dach; neu", "7", true},
        {1, "Garten", "", "", true},
        {3, "Keller", "Licht", "9", false},
    };
    vok::FieldSet record;
    for (const Expected& e : records) {
        EXPECT_EQ(vok::readCSVRecord(in, header, record), e.paired) << e.project;
        ASSERT_EQ(record.getCount(), 3u);
        EXPECT_STREQ(record[record.findField("project")].value.toString().c_str(), e.project);
        EXPECT_STREQ(record[record.findField("Title")].value.toString().c_str(), e.title);
        EXPECT_STREQ(record[record.findField("id")].value.toString().c_str(), e.id);
        EXPECT_EQ(in.good(), e.good) << e.project;
    }
}

// Copies of earlier records and their values must keep their text and character set after later
// reads, even when a later record reuses storage of a different length.
TEST(ReadCSVRecord, ValuesKeptFromEarlierRecordsStayAsTheyWere) {
    // Lines of changing lengths, so storage handed back by one record is filled by the next.
    const std::vector<Fields> lines = {
        {"a rather long first value", "\xE4rger"},
        {"b", ""},
        {"a value longer than any before it", "x"},
        {"c", "still here"},
    };
    std::string text;
    for (const Fields& line : lines) text += line[0] + ";" + line[1] + "\n";
    std::istringstream in(text);
    const vok::ArrayOfStrings header = toLine({"first", "second"});
    vok::FieldSet record;
    std::vector<vok::FieldSet> kept;
    std::vector<vok::STRING> keptValues;
    // Peeking for EOF stops after the last line, so unlike readAllLines this loop reads no extra
    // empty record.
    while (in.peek() != EOF) {
        vok::readCSVRecord(in, header, record);
        kept.push_back(record);
        keptValues.push_back(record[1].value.getString());
    }
    ASSERT_EQ(kept.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_STREQ(kept[i][0].value.toString().c_str(), lines[i][0].c_str()) << i;
        EXPECT_STREQ(keptValues[i].c_str(), lines[i][1].c_str()) << i;
    }
    EXPECT_EQ(keptValues[0].getCharset(), vok::CHARSET_ANSI);
    EXPECT_EQ(keptValues[3].getCharset(), vok::CHARSET_ASCII);
}

TEST(ReadCSVRecord, ReadsBackslashesLiterallyWhenAsked) {
    std::istringstream in("C:\\a\\b;x\n");
    vok::FieldSet record;
    // With CSVEscape::None, "C:\a\b" keeps its backslashes, and both fields are paired.
    EXPECT_EQ(vok::readCSVRecord(in, toLine({"path", "name"}), record, CSVEscape::None), 2);
    EXPECT_STREQ(record[0].value.toString().c_str(), "C:\\a\\b");
}

TEST(NextCSVRecord, PairsTheLineAndGivesNoValuesOfAnUnfinishedOne) {
    const vok::ArrayOfStrings header = toLine({"ID", "START_TIME"});
    vok::FieldSet record;
    auto values = [&] {
        Fields out;
        for (const vok::Named_Field& field : record) out.emplace_back(field.value.toString().c_str());
        return out;
    };
    // The second line, "0,3.7.20", has no break, so Pending reports it as Unfinished, and the
    // record keeps both header names with empty values; the next call gives End.
    std::istringstream in("17,3.7.2001 8:00:00\r\n0,3.7.20");
    EXPECT_EQ(vok::nextCSVRecord(in, header, record, vok::CSVLastLine::Pending), vok::CSVLine::Read);
    EXPECT_EQ(values(), (Fields{"17", "3.7.2001 8:00:00"}));
    EXPECT_EQ(vok::nextCSVRecord(in, header, record, vok::CSVLastLine::Pending), vok::CSVLine::Unfinished);
    EXPECT_EQ(values(), (Fields{"", ""}));
    EXPECT_EQ(vok::nextCSVRecord(in, header, record, vok::CSVLastLine::Pending), vok::CSVLine::End);

    std::istringstream whole("17,x\n0");
    // With Whole, the unfinished last line "0" is read as a record, and START_TIME gets an empty
    // value.
    vok::nextCSVRecord(whole, header, record, vok::CSVLastLine::Whole);
    EXPECT_EQ(vok::nextCSVRecord(whole, header, record, vok::CSVLastLine::Whole), vok::CSVLine::Read);
    EXPECT_EQ(values(), (Fields{"0", ""}));
}

// Splits in place at spaces, commas and semicolons; two blanks in a row give an empty word. At the
// capacity, the last word takes the rest of the text, and from a line break onward no further
// splits are made. A capacity of 0 or a null buffer gives no words.
TEST(SplitWords, SplitsInPlace) {
    struct Case {
        const char* text;
        int capacity;
        Fields expected;
    };
    const Case cases[] = {
        {"a b,c;d", 10, {"a", "b", "c", "d"}},
        {"a  b", 10, {"a", "", "b"}},
        {"a ", 10, {"a", ""}},
        {"a b c", 2, {"a", "b c"}},
        {"a b\nc d", 10, {"a", "b\nc d"}},
        {"\nx", 10, {"\nx"}},
        {"GET /x HTTP/1.0\r\n", 3, {"GET", "/x", "HTTP/1.0\r\n"}},
        {"word", 1, {"word"}},
        {"a b", 0, {}},
        {"", 10, {}},
    };
    for (const Case& c : cases) {
        std::string buffer = c.text;
        std::vector<char*> words(10, nullptr);
        const int count = vok::splitWords(buffer.data(), words.data(), c.capacity);
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.text;
        for (int i = 0; i < count; ++i) EXPECT_STREQ(words[i], c.expected[i].c_str()) << c.text;
        // Entries past the count stay null, so splitWords writes only count pointers.
        EXPECT_EQ(words[count], nullptr) << "no word beyond the count is written: " << c.text;
    }
    EXPECT_EQ(vok::splitWords(nullptr, nullptr, 5), 0);
}

// The list ends at its "" entry. Matching is exact and case-sensitive, and the first of two equal
// entries wins ("POST" is 1, not 3). A null or empty text, or a list that holds only the end
// entry, gives −1.
TEST(FindInStringList, FindsTheFirstEqualEntry) {
    const char* const list[] = {"GET", "POST", "HEAD", "POST", ""};
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {{"GET", 0},   {"POST", 1}, {"HEAD", 2}, {"post", -1}, {"GE", -1},
                          {"GETS", -1}, {"PUT", -1}, {"", -1},    {nullptr, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(vok::findInStringList(c.text, list), c.expected) << (c.text ? c.text : "(null)");
    }
    const char* const empty[] = {""};
    EXPECT_EQ(vok::findInStringList("GET", empty), -1);
}

}  // namespace
