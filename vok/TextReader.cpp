#include "vok/TextReader.h"

#include <cerrno>
#include <fstream>
#include <string>

#include "vok/charset.h"
#include "vok/exceptions.h"
#include "vok/files.h"

namespace vok {
namespace {

std::unique_ptr<std::istream> openStream(const STRING& fileName)
{
    errno = 0;
    auto file = std::make_unique<std::ifstream>(fileSystemPath(fileName), std::ios_base::binary);
    if (!file->is_open()) {
        const int error = errno;
        throw OpenReadError(fileName, error);
    }
    return file;
}

} // namespace

TextReader::TextReader(const STRING& fileName)
    : ownedStream(openStream(fileName)), stream(ownedStream.get())
{
    position.sourceName = fileName;
}

TextReader::TextReader(std::istream& stream, const STRING& sourceName) : stream(&stream)
{
    position.sourceName = sourceName;
}

TextReader::~TextReader() = default;

void TextReader::setCharset(const STRING& name)
{
    charset = name;
    utf8 = CI_STRING(name) == "UTF-8";
}

int TextReader::getNextChar()
{
    const Mark before{position.line, position.column};
    if (history.size() == historySize)
        history.erase(history.begin());
    history.push_back(before);

    if (!givenBack.empty()) {
        const GivenBack back = givenBack.back();
        givenBack.pop_back();
        position.line = back.after.line;
        position.column = back.after.column;
        return back.c;
    }
    return readFromStream();
}

int TextReader::readFromStream()
{
    using traits = std::istream::traits_type;
    int c = stream->get();
    if (c == traits::eof())
        return 0;
    if (c == '\r' && stream->peek() == '\n')
        c = stream->get();
    if (c == '\n') {
        ++position.line;
        position.column = 0;
        return c;
    }
    ++position.column;
    if (c < 0x80 || !utf8)
        return c;
    // The continuation bytes belong to this character: peeked, then taken.
    UTF8SequenceDecoder sequence(static_cast<unsigned char>(c));
    while (sequence.wantsByte()) {
        const int next = stream->peek();
        if (next == traits::eof()) {
            sequence.finish();
            break;
        }
        if (!sequence.feed(static_cast<unsigned char>(next)))
            break;
        stream->get();
    }
    return static_cast<unsigned char>(sequence.toAnsi(badCharacter));
}

void TextReader::putBackChar(int c)
{
    const Mark after{position.line, position.column};
    if (!history.empty()) {
        position.line = history.back().line;
        position.column = history.back().column;
        history.pop_back();
    }
    givenBack.push_back({c, after});
}

bool TextReader::isEnd() const
{
    return givenBack.empty() && !stream->good();
}

void TextReader::stopReading()
{
    givenBack.clear();
    stream->setstate(std::ios_base::eofbit);
}

void TextReader::reportError(const STRING& message)
{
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

} // namespace vok
