/*
 * Wraps the standard math functions one to one. Each wrapper passes checkedMath a lambda that
 * calls the std function with its arguments and returns checkedMath's result. pow instead goes to
 * checkedPow with both arguments.
 */
#include "vok/mathFunctions.h"

#include <cmath>

#include "vok/checked_math.h"

namespace vok::math {

double sqrt(double x) {
    // The lambda captures x by value and is handed to checkedMath; the wrapper adds nothing of its
    // own.
    return checkedMath([=] { return std::sqrt(x); });
}
double exp(double x) {
    return checkedMath([=] { return std::exp(x); });
}
double log(double x) {
    return checkedMath([=] { return std::log(x); });
}
double log10(double x) {
    return checkedMath([=] { return std::log10(x); });
}
// pow alone does not take a lambda, because checkedPow receives base and exponent directly.
double pow(double base, double exponent) { return checkedPow(base, exponent); }
double sin(double x) {
    return checkedMath([=] { return std::sin(x); });
}
double cos(double x) {
    return checkedMath([=] { return std::cos(x); });
}
double tan(double x) {
    return checkedMath([=] { return std::tan(x); });
}
double asin(double x) {
    return checkedMath([=] { return std::asin(x); });
}
double acos(double x) {
    return checkedMath([=] { return std::acos(x); });
}
double atan(double x) {
    return checkedMath([=] { return std::atan(x); });
}
double atan2(double y, double x) {
    return checkedMath([=] { return std::atan2(y, x); });
}
double sinh(double x) {
    return checkedMath([=] { return std::sinh(x); });
}
double cosh(double x) {
    return checkedMath([=] { return std::cosh(x); });
}
double tanh(double x) {
    return checkedMath([=] { return std::tanh(x); });
}
double fmod(double x, double y) {
    return checkedMath([=] { return std::fmod(x, y); });
}
double ldexp(double x, int exponent) {
    return checkedMath([=] { return std::ldexp(x, exponent); });
}
double hypot(double x, double y) {
    return checkedMath([=] { return std::hypot(x, y); });
}

}  // namespace vok::math
