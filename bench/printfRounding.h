#pragma once
// What fixed-precision formatting must write, told by the C library's printf, which rounds the
// exact value a double holds. Ours differs from it on purpose in three places:
// - a value exactly halfway between two results goes away from zero, where printf takes the even
//   digit: 2.5 gives "3" (printf "2"), 0.125 at two decimals "0.13" (printf "0.12"). Only a double
//   with exactly precision + 1 binary fraction digits lies halfway;
// - zero is "0", without sign or fraction;
// - a whole number so large that half a unit of the last fraction digit is lost beside it keeps
//   no fraction: 1e17 at two decimals is "100000000000000000".
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

// How many binary digits after the point the exact value of a finite double has.
inline int binaryFractionDigits(double value) {
    if (value == 0.0) return 0;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int lowestBit = exponent - 53 + std::countr_zero(bits);
    return lowestBit < 0 ? -lowestBit : 0;
}

// value exactly halfway at the precision, rounded away from zero. Such a value is M / 2^(p+1) for
// an odd M, so it is (M x 5^p / 2) / 10^p and rounds to ((M x 5^p + 1) / 2) units of 10^-p.
inline std::string halfwayRoundedAway(double value, int precision) {
    auto units = static_cast<unsigned __int128>(std::ldexp(std::fabs(value), precision + 1));
    for (int i = 0; i < precision; ++i) units *= 5;
    units = (units + 1) / 2;
    std::string digits;
    for (; units != 0 || static_cast<int>(digits.size()) <= precision; units /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(units % 10)));
    if (precision > 0) digits.insert(digits.end() - precision, '.');
    return (value < 0 ? "-" : "") + digits;
}

inline std::string printfRounded(double value, int precision) {
    if (value == 0.0) return "0";
    const double magnitude = std::fabs(value);
    if (precision > 0 && std::trunc(magnitude) == magnitude &&
        magnitude + 5 * std::pow(10.0, -(precision + 1)) == magnitude)
        precision = 0;
    if (binaryFractionDigits(value) == precision + 1) return halfwayRoundedAway(value, precision);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return text;
}

}  // namespace bench
