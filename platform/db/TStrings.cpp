/*
 * Holds lines in a vector and reads and writes them either as one text or as "NAME=value" pairs,
 * with names matched by sameName.
 */
#include "platform/db/TStrings.h"

#include "platform/db/SqlText.h"

void TStrings::Add(std::string line) { lines_.push_back(std::move(line)); }

void TStrings::Clear() { lines_.clear(); }

std::string TStrings::Text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        // Every line, the last one too, ends in a line feed: the lines a and b give "a\nb\n", and
        // an empty list gives "".
        out += '\n';
    }
    return out;
}

void TStrings::Text(const std::string& text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Drops a carriage return before the line feed, so CRLF text splits the same way. A final
        // line feed adds no empty line: "a\nb\n" gives two lines, while "a\n\nb" gives three, the
        // middle one empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

namespace {
bool isLineOf(const std::string& line, const std::string& name) {
    // The name must be followed directly by '='. "USER=x" is therefore not a line of "USE", and a
    // line without '=' never matches.
    return line.size() > name.size() && line[name.size()] == '=' && sameName(line.substr(0, name.size()), name);
}
}  // namespace

std::string TStrings::Values(const std::string& name) const {
    for (const auto& line : lines_)
        if (isLineOf(line, name)) return line.substr(name.size() + 1);
    return {};
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
    for (auto& line : lines_)
        if (isLineOf(line, name)) {
            line = name + "=" + value;
            return;
        }
    // Only the first matching line is replaced; a name not found is appended as a new line.
    lines_.push_back(name + "=" + value);
}
