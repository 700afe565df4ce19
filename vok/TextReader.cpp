#include "vok/TextReader.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>

#include "vok/charset.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

std::unique_ptr<std::istream> openStream(const STRING& fileName) {
    errno = 0;
    auto file = std::make_unique<std::ifstream>(fileSystemPath(fileName), std::ios_base::binary);
    if (!file->is_open()) {
        const int error = errno;
        throw OpenReadError(fileName, error);
    }
    return file;
}

}  // namespace

TextReader::TextReader(const STRING& fileName) : ownedStream(openStream(fileName)), stream(ownedStream.get()) {
    position.sourceName = fileName;
}

TextReader::TextReader(std::istream& stream, const STRING& sourceName) : stream(&stream) {
    position.sourceName = sourceName;
}

TextReader::~TextReader() = default;

void TextReader::setCharset(const STRING& name) {
    charset = name;
    utf8 = CI_STRING(name) == "UTF-8";
}

int TextReader::getNextChar() {
    remember();
    if (!givenBack.empty()) {
        const GivenBack back = givenBack.back();
        givenBack.pop_back();
        position.line = back.after.line;
        position.column = back.after.column;
        return back.c;
    }
    return readFromStream();
}

void TextReader::appendUntil(std::string& text, const StopSet& stops) {
    using traits = std::istream::traits_type;
    for (;;) {
        std::streambuf* buffer = stream->good() ? stream->rdbuf() : nullptr;
        const int next = buffer != nullptr && givenBack.empty() ? buffer->sgetc() : traits::eof();
        // Line ends, UTF-8 sequences, characters given back and the end: one at a time.
        if (next == traits::eof() || next == '\r' || (next >= 0x80 && utf8)) {
            const int c = getNextChar();
            if (c == 0 && isEnd()) return;
            if (stops[static_cast<std::size_t>(c)]) {
                putBackChar(c);
                return;
            }
            text += static_cast<char>(c);
            continue;
        }
        // A run of plain bytes, taken straight from the stream's buffer.
        const Mark start{position.line, position.column};
        const std::size_t from = text.size();
        for (int c = next; c != traits::eof() && c != '\r' && !(c >= 0x80 && utf8); c = buffer->sgetc()) {
            if (stops[static_cast<std::size_t>(c)]) break;
            buffer->sbumpc();
            if (c == '\n') {
                ++position.line;
                position.column = 0;
            } else {
                ++position.column;
            }
            text += static_cast<char>(c);
        }
        rememberRun(start, text.data() + from, text.size() - from);
        if (buffer->sgetc() != traits::eof() && stops[static_cast<std::size_t>(buffer->sgetc())]) return;
    }
}

// The history a run of plain bytes leaves when read one by one: the positions before its last
// historySize bytes, found backwards from the position after it.
void TextReader::rememberRun(Mark start, const char* bytes, std::size_t n) {
    const std::size_t k = std::min(n, historySize);
    Mark before[historySize];
    Mark at{position.line, position.column};
    for (std::size_t i = 1; i <= k; ++i) {
        const std::size_t j = n - i;
        if (bytes[j] == '\n') {
            // The end of the line before: its length from the line feed before it, or from
            // where the run started on it.
            const std::size_t previous = std::string_view(bytes, j).rfind('\n');
            at = Mark{at.line - 1, previous == std::string_view::npos ? start.column + static_cast<std::int32_t>(j)
                                                                      : static_cast<std::int32_t>(j - previous - 1)};
        } else {
            --at.column;
        }
        before[k - i] = at;
    }
    for (std::size_t i = 0; i < k; ++i) {
        history[historyEnd] = before[i];
        historyEnd = (historyEnd + 1) % historySize;
        historyCount = std::min(historyCount + 1, historySize);
    }
}

// The stream buffer is read directly: a get or peek of the stream for each byte costs more than
// the byte. A stream that is not good, or has no buffer, reads as the end.
int TextReader::takeByte() {
    using traits = std::istream::traits_type;
    std::streambuf* buffer = stream->good() ? stream->rdbuf() : nullptr;
    const int c = buffer != nullptr ? buffer->sbumpc() : traits::eof();
    if (c == traits::eof()) stream->setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return c;
}

int TextReader::peekByte() {
    using traits = std::istream::traits_type;
    std::streambuf* buffer = stream->good() ? stream->rdbuf() : nullptr;
    const int c = buffer != nullptr ? buffer->sgetc() : traits::eof();
    if (c == traits::eof()) stream->setstate(std::ios_base::eofbit);
    return c;
}

int TextReader::readFromStream() {
    using traits = std::istream::traits_type;
    int c = takeByte();
    if (c == traits::eof()) return 0;
    if (c == '\r' && peekByte() == '\n') c = takeByte();
    if (c == '\n') {
        ++position.line;
        position.column = 0;
        return c;
    }
    ++position.column;
    if (c < 0x80 || !utf8) return c;
    // The continuation bytes belong to this character: peeked, then taken.
    UTF8SequenceDecoder sequence(static_cast<unsigned char>(c));
    while (sequence.wantsByte()) {
        const int next = peekByte();
        if (next == traits::eof()) {
            sequence.finish();
            break;
        }
        if (!sequence.feed(static_cast<unsigned char>(next))) break;
        takeByte();
    }
    return static_cast<unsigned char>(sequence.toAnsi(badCharacter));
}

void TextReader::putBackChar(int c) {
    const Mark after{position.line, position.column};
    if (historyCount > 0) {
        historyEnd = (historyEnd + historySize - 1) % historySize;
        --historyCount;
        position.line = history[historyEnd].line;
        position.column = history[historyEnd].column;
    }
    givenBack.push_back({c, after});
}

bool TextReader::isEnd() const { return givenBack.empty() && !stream->good(); }

void TextReader::stopReading() {
    givenBack.clear();
    stream->setstate(std::ios_base::eofbit);
}

void TextReader::reportError(const STRING& message) {
    if (errors.getCount() >= maxErrors) {
        ++errorsLeftOut;
        const std::string summary = "... and " + std::to_string(errorsLeftOut) + " more";
        if (errors.getCount() == maxErrors)
            errors.push(STRING(summary.c_str()));
        else
            errors[maxErrors] = summary.c_str();
        return;
    }
    const std::string where = std::to_string(position.line) + "." + std::to_string(position.column) + ": ";
    STRING entry(where.c_str());
    entry.append(message);
    errors.push(entry);
}

}  // namespace vok
