// The two C-text helpers of the CSV reader: splitting a buffer into words in place, and finding a
// text in a list of texts.
#include <cstring>

#include "vok/csv.h"

namespace vok {

namespace {

bool isWordSeparator(char c) { return c == ' ' || c == ',' || c == ';'; }

}  // namespace

int splitWords(char* buffer, char** words, int capacity) {
    if (buffer == nullptr || *buffer == '\0' || capacity <= 0) return 0;
    int count = 0;
    words[count++] = buffer;
    for (char* p = buffer; count < capacity && *p != '\0' && *p != '\n'; ++p) {
        if (isWordSeparator(*p)) {
            *p = '\0';
            words[count++] = p + 1;
        }
    }
    return count;
}

int findInStringList(const char* text, const char* const* list) {
    if (text == nullptr || *text == '\0') return -1;
    // The list ends with an empty text; a null entry ends it as well.
    for (int i = 0; list[i] != nullptr && *list[i] != '\0'; ++i) {
        if (std::strcmp(list[i], text) == 0) return i;
    }
    return -1;
}

}  // namespace vok
