// Writing numbers as text without the process locale: a field width, a padding character and
// an optional thousands separator (NUL for none).
#pragma once

#include <concepts>
#include <cstdint>

#include "vok/STRING.h"

namespace vok {

// value right-aligned in width characters, padded on the left with padding (NUL pads nothing);
// the separator goes between groups of three digits: 1234567 with '.' gives "1.234.567".
// A negative width counts as 0; a number wider than the width is never cut.
STRING formatUnsignedNumber(std::uint64_t value, int width, char padding, char separator);

// As above for signed values. A negative value padded with '0' or NUL keeps its sign in front
// of the padding ("-00042"); with any other padding the padding goes first ("   -42").
STRING formatSignedNumber(std::int64_t value, int width, char padding, char separator);

template <std::integral T>
STRING formatNumber(T value, int width = 0, char padding = ' ', char separator = '\0') {
    if constexpr (std::is_signed_v<T>)
        return formatSignedNumber(value, width, padding, separator);
    else
        return formatUnsignedNumber(value, width, padding, separator);
}

// value with precision fraction digits, right-aligned in width characters padded with blanks,
// the separator between groups of three integer digits. Precision >= 0 rounds the exact value
// of the double half away from zero (2.35, which is 2.35000000000000008882, gives "2.4" at one
// digit; 0.125 gives "0.13" at two) and writes exactly that many fraction digits, except for zero
// and for whole numbers too large for half a unit of the last digit to count ("0", "1e17" at two
// digits "100000000000000000"); precision < 0 writes at most 15 significant digits without trailing zeros (2.5 gives "2.5",
// 2.0 gives "2"). InvalidResultError for infinities and NaN.
STRING formatFloat(double value, int width = 0, int precision = -1, char separator = '\0');

}  // namespace vok
