#include "vok/textToNumber.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "vok/collation.h"
#include "vok/exceptions.h"

namespace vok {

namespace {

constexpr std::uint32_t largestInt = 2147483647u;
constexpr std::uint32_t smallestIntMagnitude = 2147483648u;
constexpr std::uint32_t largestUnsigned = 4294967295u;

// 0..35 for '0'..'9' and letters of either case; -1 for anything else.
int digitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    const unsigned char upper = upperCaseTable[static_cast<unsigned char>(c)];
    if (upper >= 'A' && upper <= 'Z') return upper - 'A' + 10;
    return -1;
}

bool isExponentMark(char c) noexcept { return upperCaseTable[static_cast<unsigned char>(c)] == 'E'; }

bool isDecimalSeparator(char c) noexcept { return c == '.' || c == ','; }

void requireText(const char* text) {
    if (text == nullptr) throw BadNumericFormatError(detailsForNull());
}

// The text after an optional sign.
const char* skipSign(const char* text) noexcept { return (*text == '+' || *text == '-') ? text + 1 : text; }

// The magnitude of the digits, or false when it would pass the limit. The limit is checked
// before each digit is added, so nothing wraps; the remaining characters are still checked, so
// a malformed text is reported as malformed even when it is also too long.
bool readMagnitude(const char* text, const char* digits, int radix, std::uint32_t limit, std::uint32_t& magnitude) {
    if (radix < 2 || radix > 36) throw BadNumericFormatError(text);
    const auto base = static_cast<std::uint32_t>(radix);
    std::uint32_t value = 0;
    bool fits = true;
    for (const char* p = digits; *p != '\0'; ++p) {
        const int digit = digitValue(*p);
        if (digit < 0 || digit >= radix) throw BadNumericFormatError(text);
        const auto d = static_cast<std::uint32_t>(digit);
        if (value > (limit - d) / base)
            fits = false;
        else if (fits)
            value = value * base + d;
    }
    magnitude = value;
    return fits;
}

int decimalDigit(char c, const char* text) {
    if (c < '0' || c > '9') throw BadNumericFormatError(text);
    return c - '0';
}

}  // namespace

int textToInt(const char* text, int radix) {
    requireText(text);
    const bool negative = *text == '-';
    std::uint32_t magnitude = 0;
    if (!readMagnitude(text, skipSign(text), radix, negative ? smallestIntMagnitude : largestInt, magnitude)) {
        if (negative) throw IntegerUnderflowError(text);
        throw IntegerOverflowError(text);
    }
    return negative ? static_cast<int>(0u - magnitude) : static_cast<int>(magnitude);
}

unsigned textToUnsigned(const char* text, int radix) {
    requireText(text);
    if (*text == '-') throw BadNumericFormatError(text);
    std::uint32_t magnitude = 0;
    if (!readMagnitude(text, skipSign(text), radix, largestUnsigned, magnitude)) throw IntegerOverflowError(text);
    return magnitude;
}

double textToDouble(const char* text) {
    requireText(text);
    const bool negative = *text == '-';
    const char* p = skipSign(text);

    // Extended precision keeps the digit-by-digit sums exact well beyond a double's digits.
    long double value = 0.0L;
    for (; *p != '\0' && !isDecimalSeparator(*p) && !isExponentMark(*p); ++p)
        value = value * 10.0L + decimalDigit(*p, text);
    if (isDecimalSeparator(*p)) {
        long double factor = 1.0L;
        for (++p; *p != '\0' && !isExponentMark(*p); ++p) {
            factor *= 0.1L;
            value += decimalDigit(*p, text) * factor;
        }
    }
    if (isExponentMark(*p)) {
        const int exponent = textToInt(p + 1, 10);
        if (exponent > DBL_MAX_10_EXP) throw ExponentOverflowError(text);
        if (exponent < DBL_MIN_10_EXP) throw ExponentUnderflowError(text);
        value *= std::pow(10.0L, exponent);
    }
    if (!(value <= static_cast<long double>(DBL_MAX))) {
        if (negative) throw FloatUnderflowError(text);
        throw FloatOverflowError(text);
    }
    const auto result = static_cast<double>(value);
    return negative ? -result : result;
}

void requireNumberText(const char* text) {
    requireText(text);
    if (*text == '\0') throw BadNumericFormatError(detailsForEmpty());
}

}  // namespace vok
