// Reading CSV fields and lines from a stream.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>

#include "vok/ArrayOfStrings.h"
#include "vok/ByteBlock.h"
#include "vok/STRING.h"
#include "vok/STRING_marks.h"
#include "vok/csv.h"
#include "vok/csvArrays.h"

namespace vok {

namespace {

using traits = std::istream::traits_type;

constexpr int kQuote = '"';
constexpr int kNoPrevious = -1;

// Bytes that the field reader looks at one by one; every other byte is plain text.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'\n', '\r', '"', ',', ';', '\\', '\0'}) special[c] = true;
    return special;
}();

// One bit per byte of a 16-byte block, set for the bytes that the field reader looks at one by
// one. The control bytes up to CR are tested as one range, NUL and LF among them; the others of
// that range (tab and the like) are plain text that the reader then takes byte by byte.
unsigned specialBytes(ByteBlock block) {
    return topBits((block <= '\r') | (block == '"') | (block == ',') | (block == ';') | (block == '\\'));
}

// How many bytes at the start of `text` are plain text; `allBits` gets its top bit set when one
// of them has it, which is all the character-set mark asks.
// Whole 16-byte blocks are tested at once, the rest byte by byte.
std::size_t plainRunLength(std::string_view text, unsigned char& allBits) {
    std::size_t n = 0;
    for (; n + 16 <= text.size(); n += 16) {
        const ByteBlock block = loadByteBlock(text.data() + n);
        const unsigned special = specialBytes(block);
        const unsigned plain = special ? (1u << std::countr_zero(special)) - 1 : 0xFFFFu;
        if ((topBits(block) & plain) != 0) allBits |= 0x80;
        if (special) return n + static_cast<std::size_t>(std::countr_zero(special));
    }
    for (; n < text.size() && !kSpecial[static_cast<unsigned char>(text[n])]; ++n) {
        allBits |= static_cast<unsigned char>(text[n]);
    }
    return n;
}

// Moves past `taken` bytes of the stream buffer's read-ahead, then returns what is left of it:
// the bytes the buffer has fetched from its source and not handed out yet (gptr() to egptr()).
// Taking runs of plain text from there at once, as std::getline does, instead of one sbumpc call
// per byte, keeps the reader near the speed of a plain line loop.
//
// Why this is safe: gptr, egptr and gbump are protected members of std::streambuf. A pointer to
// them may be formed inside a class derived from it and then applied to any std::streambuf (the
// access check is on naming the member, and the derived class names it); no object is cast to a
// type it is not. The three are non-virtual and only read or move the get pointer, as sbumpc
// itself does, and the reader never takes more than the last call returned, so the buffer's state
// stays one that its own functions produce. The bytes returned are read, never written, and only until the next call
// that may refill the buffer (sbumpc, sgetc, underflow); the reader keeps a run it still points
// at before making one.
std::string_view readAhead(std::streambuf& source, std::size_t taken = 0) {
    struct GetArea : std::streambuf {
        static const char* next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
        static const char* end(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
        static void bump(std::streambuf& buffer, int n) { (buffer.*&GetArea::gbump)(n); }
    };
    while (taken > 0) {
        const std::size_t step = std::min<std::size_t>(taken, INT_MAX);  // gbump takes an int
        GetArea::bump(source, static_cast<int>(step));
        taken -= step;
    }
    const char* const next = GetArea::next(source);
    return {next, static_cast<std::size_t>(GetArea::end(source) - next)};
}

// The bytes of one field. A field that is one run of plain text stays where it lies in the
// stream's buffer until it is copied into the field; anything else is collected in storage that
// one thread reuses from field to field.
class FieldText {
public:
    // A NUL byte is dropped, as appending it to a STRING would.
    void put(int c) {
        if (c == 0) return;
        const char byte = static_cast<char>(c);
        append(&byte, 1, static_cast<unsigned char>(c));
    }
    // `allBits` has its top bit set when a byte of `bytes` has, which the caller found on its way.
    void append(const char* bytes, std::size_t n, unsigned char allBits) {
        keep();
        copyIn(bytes, n);
        m_allBits |= allBits;
    }
    // As append, for bytes of the stream's buffer: they are only pointed at while they are the
    // whole text, and must be kept before the buffer is refilled.
    void refer(const char* bytes, std::size_t n, unsigned char allBits) {
        if (m_size != 0) {
            append(bytes, n, allBits);
            return;
        }
        m_run = bytes;
        m_size = n;
        m_allBits = allBits;
    }
    // Copies a run still pointed at into the own storage.
    void keep() {
        if (m_run == nullptr) return;
        const char* run = m_run;
        const std::size_t n = m_size;
        m_run = nullptr;
        m_size = 0;
        copyIn(run, n);
    }
    bool empty() const { return m_size == 0; }

    // The field gets the text with its character set detected on the way: 7-bit or Windows-1252.
    void assignTo(STRING& field) const {
        const char* bytes = m_run != nullptr ? m_run : m_bytes != nullptr ? m_bytes->data() : nullptr;
        field.assignBytes(bytes, static_cast<int>(m_size), markFor((m_allBits & 0x80) == 0, CHARSET_ANSI));
    }

private:
    // Storage kept per thread, so that reading field after field allocates only when a field
    // outgrows every earlier one, and readers on several threads never share it. One text at a
    // time uses it: a FieldText lives within one readCSVField call, which calls no other.
    static std::string& scratch() {
        thread_local std::string bytes(256, '\0');
        return bytes;
    }
    void copyIn(const char* bytes, std::size_t n) {
        if (m_bytes == nullptr) m_bytes = &scratch();
        if (m_size + n > m_bytes->size()) m_bytes->resize(2 * (m_size + n));
        std::memcpy(m_bytes->data() + m_size, bytes, n);
        m_size += n;
    }

    std::string* m_bytes = nullptr;  // the scratch storage, fetched when a text first needs it
    const char* m_run = nullptr;     // the text while it is one run in the stream's buffer
    std::size_t m_size = 0;
    unsigned char m_allBits = 0;  // top bit set when a byte of the text has it
};

// Reads one field: the quoting, separator and escape rules, byte by byte for the bytes that
// matter, in runs for plain text.
class FieldReader {
public:
    FieldReader(std::istream& in, std::streambuf& source, char* separator, CSVEscape escape)
        : m_in(in), m_source(source), m_separator(separator), m_escape(escape) {}

    // Returns 1 at the end of the record, 0 when another field follows.
    int read(FieldText& text) {
        for (;;) {
            if (!m_closed) takePlainRun(text);
            const int c = nextByte(text);
            if (c < 0) return 1;
            switch (c) {
                case '\n':
                    if (!m_quoted || m_closed) return 1;
                    text.put(c);
                    break;
                case kQuote:
                    if (m_previous == kQuote) {
                        // A doubled quote is one quote; the next quote starts a new pair.
                        text.put(c);
                        m_closed = false;
                        m_previous = kNoPrevious;
                        continue;
                    }
                    if (m_quoted) {
                        m_closed = true;
                    } else if (text.empty()) {
                        m_quoted = true;
                        m_previous = kNoPrevious;
                        continue;
                    } else {
                        text.put(c);
                    }
                    break;
                case ',':
                case ';':
                    if ((m_quoted && !m_closed) ||
                        (m_separator != nullptr && *m_separator != '\0' && *m_separator != static_cast<char>(c))) {
                        text.put(c);
                        break;
                    }
                    if (m_separator != nullptr) *m_separator = static_cast<char>(c);
                    return 0;
                case '\\':
                    if (m_escape == CSVEscape::Backslash) {
                        // The next byte is taken as it is; an escaped LF continues the record unkept.
                        const int escaped = nextByte(text);
                        if (escaped < 0) return 1;
                        if (escaped != '\n') text.put(escaped);
                        m_previous = escaped;
                        continue;
                    }
                    [[fallthrough]];
                default:
                    // Text between a closing quote and the separator is dropped, and so is a CR,
                    // except inside quotes in other programs' files: there it is the field's own.
                    if (!m_closed && (c != '\r' || (m_quoted && m_escape == CSVEscape::None))) text.put(c);
                    break;
            }
            m_previous = c;
        }
    }

private:
    // The next byte, or -1 at the end of the stream (which then has eof and fail set, as
    // std::istream::get leaves it). A refill of the stream's buffer would overwrite a run the text
    // points at, so the run is kept first.
    int nextByte(FieldText& text) {
        if (readAhead(m_source).empty()) text.keep();
        const traits::int_type c = m_source.sbumpc();
        if (traits::eq_int_type(c, traits::eof())) {
            m_in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
            return -1;
        }
        return static_cast<unsigned char>(traits::to_char_type(c));
    }

    // Appends the plain bytes waiting in the stream buffer up to the next byte that matters.
    void takePlainRun(FieldText& text) {
        const std::string_view ahead = readAhead(m_source);
        unsigned char allBits = 0;
        const std::size_t n = plainRunLength(ahead, allBits);
        if (n == 0) return;
        text.refer(ahead.data(), n, allBits);
        readAhead(m_source, n);
        m_previous = static_cast<unsigned char>(ahead[n - 1]);
    }

    std::istream& m_in;
    std::streambuf& m_source;
    char* const m_separator;
    const CSVEscape m_escape;
    bool m_quoted = false;  // the field began with a quote
    bool m_closed = false;  // a quote inside the quoted field may have been its end
    int m_previous = kNoPrevious;
};

}  // namespace

int readCSVField(std::istream& in, STRING& field, char* separator, CSVEscape escape) {
    FieldText text;
    std::streambuf* source = in.good() ? in.rdbuf() : nullptr;
    int endOfRecord = 1;
    if (source == nullptr) {
        in.setstate(std::ios_base::failbit);
    } else {
        endOfRecord = FieldReader(in, *source, separator, escape).read(text);
    }
    text.assignTo(field);
    return endOfRecord;
}

char readCSVLine(std::istream& in, ArrayOfStrings& fields, char separator, CSVEscape escape) {
    // Fields are read straight into the array's slots; the slots of a longer previous line are
    // dropped at the end.
    std::uint32_t count = 0;
    while (in.good()) {
        STRING& field = fields.getOrCreateElement(count);
        const int endOfRecord = readCSVField(in, field, &separator, escape);
        // An empty field counts when a separator followed it, so a trailing separator adds nothing.
        if (!endOfRecord || !field.isEmpty()) ++count;
        if (endOfRecord) break;
    }
    csv_detail::shortenTo(fields, count);
    return separator;
}

CSVLine nextCSVLine(std::istream& in, ArrayOfStrings& fields, CSVLastLine lastLine, CSVEscape escape) {
    if (!in.good()) {
        csv_detail::shortenTo(fields, 0);
        return CSVLine::End;
    }
    readCSVLine(in, fields, 0, escape);
    // The reader stops at a line break without reading on, so only a line that ran into the end
    // of the stream leaves it at its end.
    if (!in.eof()) return CSVLine::Read;
    if (fields.isEmpty()) return CSVLine::End;
    if (lastLine == CSVLastLine::Whole) return CSVLine::Read;
    csv_detail::shortenTo(fields, 0);
    return CSVLine::Unfinished;
}

}  // namespace vok
