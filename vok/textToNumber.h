// Reading numbers from text without the process locale. Every malformed or out-of-range text
// raises one of the numeric-format errors of vok/exceptions.h with the whole text as details.
#pragma once

#include <type_traits>

namespace vok {

// Optional sign, then digits of the radix (2..36; letters of either case stand for 10..35).
// An empty text or a lone sign gives 0; a null text raises BadNumericFormatError "(null)".
// IntegerOverflowError above 2147483647, IntegerUnderflowError below -2147483648.
int textToInt(const char* text, int radix = 10);

// As textToInt, but a '-' raises BadNumericFormatError and the range is 0..4294967295.
unsigned textToUnsigned(const char* text, int radix = 10);

// Decimal text: sign, digits, '.' or ',' as decimal separator, digits, 'E'/'e' and an exponent
// from -307 to 308. ExponentOverflowError / ExponentUnderflowError outside that range;
// FloatOverflowError (positive) or FloatUnderflowError (negative) beyond the double range.
double textToDouble(const char* text);

// The generic entry: int and unsigned with the radix, double ignoring it.
template <class T>
T textToValue(const char* text, int radix = 10) {
    if constexpr (std::is_same_v<T, int>)
        return textToInt(text, radix);
    else if constexpr (std::is_same_v<T, unsigned>)
        return textToUnsigned(text, radix);
    else {
        static_assert(std::is_same_v<T, double>, "textToValue reads int, unsigned or double");
        return textToDouble(text);
    }
}

// BadNumericFormatError with the details "(null)" for a null text, "(empty)" for an empty one.
void requireNumberText(const char* text);

// A decimal number that must be there (a header value, a field that may not be blank).
template <class T>
T checkedTextToValue(const char* text) {
    requireNumberText(text);
    return textToValue<T>(text, 10);
}

}  // namespace vok
