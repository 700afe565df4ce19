#include "platform/app/ListedLines.h"

#include <sstream>

namespace {

// The line cut after `width` characters, none of them split.
std::string cut(const std::string& line, std::size_t width) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A byte that begins a character, not one that continues it.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (characters++ == width) return line.substr(0, i) + "\xe2\x80\xa6";
    }
    return line;
}

}  // namespace

std::string furtherLines(std::size_t count) { return "\xe2\x80\xa6 und " + std::to_string(count) + " weitere\n"; }

std::string listedLines(const std::string& text) {
    std::istringstream in(text);
    std::string listed;
    std::size_t count = 0;
    for (std::string line; std::getline(in, line); ++count)
        if (count < listedLinesMost) listed += cut(line, listedLineWidth) + '\n';
    if (count > listedLinesMost) listed += furtherLines(count - listedLinesMost);
    return listed;
}
