/*
 * Records every refused line but keeps the text only of the first `named` ones. listing builds the
 * message from those and counts the rest.
 */
#include "planner/core/RefusedLines.h"

void RefusedLines::add(int line, const std::string& title, const std::string& why) {
    if (first_.size() < named) first_.push_back({line, title, why});
    ++count_;
}

std::string RefusedLines::listing() const {
    std::string text;
    for (const Refused& r : first_)
        text += std::string(unit_) + " " + std::to_string(r.line) + " \xE2\x80\x9E" + r.title + "\xE2\x80\x9C: " + r.why +
                "\n";
    if (count_ > static_cast<int>(first_.size()))
        text += furtherLines(static_cast<std::size_t>(count_) - first_.size());
    return text;
}
