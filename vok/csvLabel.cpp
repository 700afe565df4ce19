/*
 * Quotes a text as one CSV field. Doubling each '"' and '\' lets the reader's quote and backslash
 * rules give the bytes back unchanged.
 */
#include <string>

#include "vok/STRING.h"
#include "vok/csv.h"

namespace vok {

std::string csvLabel(const STRING& text) {
    std::string quoted = "\"";
    const char* bytes = text.c_str();
    for (int i = 0; i < text.length(); ++i) {
        if (bytes[i] == '"' || bytes[i] == '\\') quoted += bytes[i];
        quoted += bytes[i];
    }
    return quoted + '"';
}

}  // namespace vok
