/*
 * Percent-encodes a NUL-terminated text byte by byte into a STRING.
 */
#include "vok/net/urlEncode.h"

#include <string>

namespace vok::net {

STRING urlEncode(const char* text) {
    if (text == nullptr) return STRING();
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        // Every other printable ASCII byte, ';' and '=' included, is copied as is.
        if (byte <= 0x20 || byte == '%' || byte == '+' || byte >= 0x80) {
            encoded += '%';
            // The high nibble, then the low nibble, so '%' (0x25) becomes %25.
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        } else {
            encoded += *p;
        }
    }
    return STRING(encoded.c_str(), static_cast<int>(encoded.size()));
}

}  // namespace vok::net
