#pragma once
// The lines an import refused, for its closing message: each by its number, its title and why,
// the first ones named and the rest counted.
#include <string>
#include <vector>

#include "platform/app/ListedLines.h"

class RefusedLines {
public:
    // How many are named in the message, as many as a box lists; the rest are counted.
    static constexpr std::size_t named = listedLinesMost;

    // unit names what a number counts in the file ("Zeile", "Satz").
    explicit RefusedLines(const char* unit = "Zeile") : unit_(unit) {}

    // Texts are UTF-8.
    void add(int line, const std::string& title, const std::string& why);
    int count() const { return count_; }
    // One line each: "Zeile 5 „Titel“: why", at most `named` of them, then "… und N weitere";
    // empty when nothing was refused.
    std::string listing() const;

private:
    struct Refused {
        int line;
        std::string title, why;
    };
    const char* unit_;
    std::vector<Refused> first_;
    int count_ = 0;
};
