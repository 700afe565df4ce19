/*
 * Counts characters by their lead bytes and skips continuation bytes (10xxxxxx). With size 3,
 * "größe" is cut right before 'ß', giving "grö".
 */
#include "platform/db/TextSize.h"

std::string firstCharacters(std::string_view utf8, std::size_t size) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        const bool continuation = (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80;
        if (!continuation && characters++ == size) return std::string(utf8.substr(0, at));
    }
    return std::string(utf8);
}
