// The CSS declaration parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vok/css/Styles.h"
#include "vok/css/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Built from c_str, the text stops at the first zero byte.
    const vok::STRING text(bytes.c_str());
    vok::css::Styles styles;
    // The first byte's low bit chooses the flag; empty input passes false.
    vok::css::parseStyle(styles, text, size > 0 && (data[0] & 1) != 0);
    return 0;
}
