#include "vok/formatNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "vok/checked_math.h"
#include "vok/exceptions.h"

namespace vok {

namespace {

// Integer digits of a double: 309, plus 102 separators.
constexpr std::size_t maxIntegerDigits = 309;
constexpr std::size_t maxGroupedDigits = maxIntegerDigits + maxIntegerDigits / 3;
// Fraction digits of the exact decimal expansion of the smallest subnormal.
constexpr int maxExactFractionDigits = 1074;
// Significant digits written by the automatic precision.
constexpr int automaticDigits = 15;
// Beyond this precision half a unit of the last digit, 5 x 10^-(precision+1), is below the
// smallest double.
constexpr int largestRoundedPrecision = 322;

// Sign, grouped integer digits, '.', fraction digits and the terminating NUL.
using NumberText = std::array<char, 1 + maxGroupedDigits + 1 + maxExactFractionDigits + 1>;

// Appends the digits to out at n with the separator between groups of three (never in front of
// the first); NUL as separator groups nothing.
void appendGrouped(std::string_view digits, char separator, NumberText& out, std::size_t& n) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (separator != '\0' && i > 0 && (digits.size() - i) % 3 == 0) out[n++] = separator;
        out[n++] = digits[i];
    }
}

// head, then padding up to the width (NUL pads nothing; a negative width counts as 0), then
// body and trailing zeros. The result is reserved once for its final length.
STRING assemble(const char* head, char padding, int width, const char* body, std::size_t bodyLength,
                int trailingZeros) {
    const auto length = static_cast<long long>(std::strlen(head) + bodyLength) + trailingZeros;
    // No string holds more than INT_MAX characters (a precision near INT_MAX asks for that).
    if (length > std::numeric_limits<int>::max()) throw AllocError();
    const auto used = static_cast<int>(length);
    const int paddingCount = padding == '\0' ? 0 : std::max(std::max(width, 0) - used, 0);
    STRING result;
    result.reserveFixed(used + paddingCount);
    result.appendText(head);
    result.appendChar(padding, paddingCount);
    result.appendText(body);
    result.appendChar('0', trailingZeros);
    return result;
}

STRING formatInteger(std::uint64_t magnitude, bool negative, int width, char padding, char separator) {
    std::array<char, 24> digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude).ptr;
    // Zero padding goes between the sign and the digits ("-00042"), other padding in front.
    const bool signBeforePadding = negative && (padding == '0' || padding == '\0');
    NumberText text;
    std::size_t n = 0;
    if (negative && !signBeforePadding) text[n++] = '-';
    appendGrouped({digits.data(), static_cast<std::size_t>(end - digits.data())}, separator, text, n);
    text[n] = '\0';
    return assemble(signBeforePadding ? "-" : "", padding, width, text.data(), n, 0);
}

// The integer and fraction digits of a non-negative double.
struct DecimalDigits {
    std::string_view integer;
    std::string_view fraction;  // without trailing zeros, but for a fixed precision's rounded digits
};

// The digits start one place in, so that rounding may carry into a new leading digit.
using Scratch = std::array<char, 1 + maxIntegerDigits + 1 + maxExactFractionDigits + 16>;

DecimalDigits splitDigits(std::string_view digits, std::size_t integerLength) {
    std::string_view fraction = digits.substr(integerLength);
    const std::size_t last = fraction.find_last_not_of('0');
    fraction = last == std::string_view::npos ? std::string_view() : fraction.substr(0, last + 1);
    return {digits.substr(0, integerLength), fraction};
}

// The exact decimal expansion: a double has at most 1074 binary, hence decimal, fraction digits.
DecimalDigits exactDigits(double magnitude, Scratch& scratch) {
    int fractionDigits = 0;
    if (magnitude != 0.0) {
        // The lowest bit of the mantissa sits 52 binary places below the leading one.
        const int lowestBit = std::ilogb(magnitude) - (std::numeric_limits<double>::digits - 1);
        fractionDigits = std::clamp(-lowestBit, 0, maxExactFractionDigits);
    }
    char* const begin = scratch.data() + 1;
    const char* end =
        std::to_chars(begin, scratch.data() + scratch.size(), magnitude, std::chars_format::fixed, fractionDigits)
            .ptr;
    std::string_view all(begin, static_cast<std::size_t>(end - begin));
    const std::size_t point = all.find('.');
    if (point == std::string_view::npos) return {all, {}};
    // Drop the point so that the fraction follows the integer digits directly.
    std::memmove(begin + point, begin + point + 1, all.size() - point - 1);
    all.remove_suffix(1);
    return splitDigits(all, point);
}

// The value rounded to 15 significant digits. Integer digits beyond the fifteenth are the
// value's own, so a double holding 1e20 is written with all its digits.
DecimalDigits roundedDigits(double magnitude, Scratch& scratch) {
    std::array<char, 32> scientific;
    char* end = std::to_chars(scientific.data(), scientific.data() + scientific.size(), magnitude,
                              std::chars_format::scientific, automaticDigits - 1)
                    .ptr;
    // "d.dddddddddddddde+XX": the significant digits and the decimal exponent after rounding.
    const char* mark = std::find(scientific.data(), end, 'e');
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    if (exponent >= automaticDigits) return exactDigits(std::trunc(magnitude), scratch);

    // Below 1 the integer digit and the zeros after the point come first.
    const std::size_t leadingZeros = exponent < 0 ? static_cast<std::size_t>(-exponent) : 0;
    std::fill_n(scratch.data(), leadingZeros, '0');
    std::size_t n = leadingZeros;
    scratch[n++] = scientific[0];
    for (const char* p = scientific.data() + 2; p != mark; ++p) scratch[n++] = *p;
    const std::size_t integerLength = exponent < 0 ? 1 : static_cast<std::size_t>(exponent) + 1;
    return splitDigits({scratch.data(), n}, integerLength);
}

// Adds one to the last of the digits, which lie in scratch from begin on; a carry out of the
// first digit puts a '1' in front of them. Returns where the digits now begin.
char* incrementDigits(char* begin, char* end) {
    for (char* p = end; p != begin;) {
        if (*--p != '9') {
            ++*p;
            return begin;
        }
        *p = '0';
    }
    *--begin = '1';
    return begin;
}

// The exact digits rounded half away from zero at the precision: the first digit dropped decides,
// as the expansion is exact (a 5 followed by nothing is exactly halfway and rounds up too). The
// fraction holds the precision's digits, or fewer when the expansion ends before.
DecimalDigits fixedDigits(double magnitude, int precision, Scratch& scratch) {
    const DecimalDigits exact = exactDigits(magnitude, scratch);
    const auto kept = static_cast<std::size_t>(precision);
    if (exact.fraction.size() <= kept) return exact;
    char* begin = scratch.data() + 1;
    char* end = begin + exact.integer.size() + kept;
    std::size_t integerLength = exact.integer.size();
    if (*end >= '5') {
        char* const first = incrementDigits(begin, end);
        integerLength += static_cast<std::size_t>(begin - first);
        begin = first;
    }
    const std::string_view digits(begin, static_cast<std::size_t>(end - begin));
    return {digits.substr(0, integerLength), digits.substr(integerLength)};
}

// Whether a fixed precision shows its fraction: always, but for zero and for a whole number so
// large that half a unit of the last fraction digit is lost beside it.
bool showsFraction(double magnitude, int precision) {
    if (precision <= 0 || magnitude == 0.0) return false;
    if (std::trunc(magnitude) != magnitude || precision > largestRoundedPrecision) return true;
    return magnitude + 5.0 * checkedPow(10.0, -(precision + 1)) != magnitude;
}

// '-' for a negative value, then the integer digits grouped by the separator.
void formatFloatIntegerPart(bool negative, std::string_view digits, char separator, NumberText& text, std::size_t& n) {
    if (negative) text[n++] = '-';
    appendGrouped(digits, separator, text, n);
}

// '.' and the fraction digits when count is above 0: the fraction, then as many zeros as it lacks.
// Returns the number of those zeros, which the caller appends.
int formatFloatFraction(std::string_view fraction, int count, NumberText& text, std::size_t& n) {
    if (count <= 0) return 0;
    text[n++] = '.';
    std::copy(fraction.begin(), fraction.end(), text.data() + n);
    n += fraction.size();
    return count - static_cast<int>(fraction.size());
}

}  // namespace

STRING formatUnsignedNumber(std::uint64_t value, int width, char padding, char separator) {
    return formatInteger(value, false, width, padding, separator);
}

STRING formatSignedNumber(std::int64_t value, int width, char padding, char separator) {
    // Negating in unsigned arithmetic keeps the most negative value exact.
    const bool negative = value < 0;
    const auto bits = static_cast<std::uint64_t>(value);
    return formatInteger(negative ? 0u - bits : bits, negative, width, padding, separator);
}

STRING formatFloat(double value, int width, int precision, char separator) {
    checkedResult(value);
    Scratch scratch;
    const double magnitude = std::fabs(value);
    const DecimalDigits digits =
        precision < 0 ? roundedDigits(magnitude, scratch) : fixedDigits(magnitude, precision, scratch);
    const int fractionDigits = precision < 0                          ? static_cast<int>(digits.fraction.size())
                               : showsFraction(magnitude, precision) ? precision
                                                                     : 0;
    NumberText text;
    std::size_t n = 0;
    formatFloatIntegerPart(value < 0.0, digits.integer, separator, text, n);
    const int trailingZeros = formatFloatFraction(digits.fraction, fractionDigits, text, n);
    text[n] = '\0';
    return assemble("", ' ', width, text.data(), n, trailingZeros);
}

}  // namespace vok
