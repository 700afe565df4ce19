// A character reader over an input stream that counts lines and columns, folds CR LF to
// LF, decodes UTF-8 into Windows-1252 when told to, and collects error messages.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "vok/Array.h"
#include "vok/STRING.h"

namespace vok {

struct TextPosition {
    STRING sourceName;
    std::int32_t line = 1;    // from 1
    std::int32_t column = 0;  // characters read on the line
};

class TextReader {
public:
    // Opens the file (binary; the reader itself folds CR LF). OpenReadError with the name
    // as details when it cannot be opened.
    explicit TextReader(const STRING& fileName);
    // Reads a stream the caller keeps; nothing is opened and nothing raised.
    explicit TextReader(std::istream& stream, const STRING& sourceName = STRING());
    virtual ~TextReader();

    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // "UTF-8" in any case switches UTF-8 decoding on for the following reads.
    void setCharset(const STRING& name);
    const STRING& getCharset() const noexcept { return charset; }

    // The next character as 0..255, 0 at the end. A line feed (or CR LF) starts the next
    // line at column 0; any other character advances the column by one. With UTF-8
    // decoding a whole sequence is one character: its Windows-1252 byte, or '?' (and
    // badCharacter set) when there is none or the sequence is broken.
    int getNextChar();
    // Reads as getNextChar would, character by character, up to the first one that stops is
    // true for (which is left unread) or the end, and appends every character read to text.
    // The same characters, positions and given-back history, only faster for long runs.
    using StopSet = std::array<bool, 256>;  // indexed by the character
    void appendUntil(std::string& text, const StopSet& stops);
    // Gives the character just read back: the next getNextChar returns it again, and the
    // line and column are those before it was read.
    void putBackChar(int c);
    // True when nothing is given back and the stream reports end of file, failure or a
    // bad state.
    bool isEnd() const;
    // Ends the input early: what is given back is dropped and every later read is the end.
    void stopReading();

    // The messages kept; every later one only counts.
    static constexpr std::uint32_t maxErrors = 100;

    // Appends "line.column: message" to the error list. Beyond maxErrors messages the list
    // ends in one more entry, "... and N more".
    void reportError(const STRING& message);
    const Array<STRING>& getErrors() const noexcept { return errors; }
    // How many problems were reported, those only counted included.
    std::uint64_t getErrorCount() const noexcept {
        return std::min<std::uint64_t>(errors.getCount(), maxErrors) + errorsLeftOut;
    }

    bool hasBadCharacter() const noexcept { return badCharacter; }
    const TextPosition& getPosition() const noexcept { return position; }
    const STRING& getSourceName() const noexcept { return position.sourceName; }

private:
    struct Mark {
        std::int32_t line;
        std::int32_t column;
    };
    // A character given back, with the position it leaves when read again.
    struct GivenBack {
        int c;
        Mark after;
    };
    // How many reads can be given back with their positions restored exactly.
    static constexpr std::size_t historySize = 8;

    void remember() noexcept {
        history[historyEnd] = Mark{position.line, position.column};
        historyEnd = (historyEnd + 1) % historySize;
        historyCount = std::min(historyCount + 1, historySize);
    }
    void rememberRun(Mark start, const char* bytes, std::size_t n);
    int readFromStream();
    int decodeUTF8(unsigned char lead);
    // The stream's next byte, taken (bump) or only looked at; the stream's state records the
    // end as its own get and peek would.
    int takeByte();
    int peekByte();

    STRING charset;
    bool utf8 = false;
    bool badCharacter = false;
    std::unique_ptr<std::istream> ownedStream;
    std::istream* stream;
    Array<STRING> errors;
    std::uint64_t errorsLeftOut = 0;
    TextPosition position;
    // Positions before the latest reads: a ring of historySize, the newest at
    // (historyEnd - 1) modulo historySize, historyCount of them valid.
    Mark history[historySize] = {};
    std::size_t historyEnd = 0;
    std::size_t historyCount = 0;
    std::vector<GivenBack> givenBack;
};

}  // namespace vok
