// The CSS declaration parser and the rule reader on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vok/css/Rules.h"
#include "vok/css/Styles.h"
#include "vok/css/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const vok::STRING text(bytes.c_str());
    vok::css::Styles styles;
    vok::css::parseStyle(styles, text, size > 0 && (data[0] & 1) != 0);
    vok::css::Rules rules;
    vok::css::parseRules(rules, text);
    return 0;
}
