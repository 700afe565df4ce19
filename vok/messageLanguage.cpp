/*
 * Holds the program's message language in one atomic, German until it is set, and picks the German
 * or the English text by it.
 */
#include "vok/messageLanguage.h"

#include <atomic>

namespace vok {

namespace {
std::atomic<MessageLanguage> chosen{MessageLanguage::German};
}

void setMessageLanguage(MessageLanguage language) { chosen = language; }

MessageLanguage messageLanguage() { return chosen; }

const char* inMessageLanguage(const char* german, const char* english) {
    return chosen == MessageLanguage::English ? english : german;
}

}  // namespace vok
