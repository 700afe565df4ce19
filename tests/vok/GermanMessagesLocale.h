// Runs a test under the German UTF-8 locale, where the C library's error texts are German
// and hold letters beyond ASCII ("Das Argument ist ungültig"); the locale before is restored.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

class GermanMessagesLocale {
public:
    GermanMessagesLocale() {
        if (const char* current = std::setlocale(LC_ALL, nullptr)) previous_ = current;
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanMessagesLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    GermanMessagesLocale(const GermanMessagesLocale&) = delete;
    GermanMessagesLocale& operator=(const GermanMessagesLocale&) = delete;

    // The German text for EINVAL, in UTF-8.
    static constexpr const char* invalidArgument = "Das Argument ist ungültig";
    // True when the locale is there and the C library speaks German in it.
    bool german() const { return active_ && std::strcmp(std::strerror(EINVAL), invalidArgument) == 0; }

private:
    std::string previous_ = "C";
    bool active_ = false;
};
