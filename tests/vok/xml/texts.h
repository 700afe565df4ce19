// A list of library strings as standard strings, for comparing with expected lists.
#pragma once

#include <string>
#include <vector>

#include "vok/ArrayOfStrings.h"

inline std::vector<std::string> texts(const vok::ArrayOfStrings& list) {
    std::vector<std::string> result;
    for (const vok::STRING& s : list) result.emplace_back(s.c_str());
    return result;
}
