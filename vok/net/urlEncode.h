// Percent-encoding of cookie values.
#pragma once

#include "vok/STRING.h"

namespace vok::net {

// Every byte 0x01..0x20, '%', '+' and every byte 0x80..0xFF becomes '%' and two upper-case
// hexadecimal digits; other bytes stay. The text ends at its NUL; null gives "".
STRING urlEncode(const char* text);

}  // namespace vok::net
