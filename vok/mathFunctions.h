// The C library's math functions as the library offers them: every error the C library
// reports (a domain error, a pole, an overflow, an underflow that loses the whole value) and
// every result that is not a finite number raises InvalidResultError ("Invalid Result")
// from the failing call, in place of the special value. So vok::math::log(-1) raises.
#pragma once

namespace vok::math {

double sqrt(double x);
double exp(double x);
double log(double x);
double log10(double x);
double pow(double base, double exponent);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double sinh(double x);
double cosh(double x);
double tanh(double x);
double fmod(double x, double y);
double ldexp(double x, int exponent);
double hypot(double x, double y);

}  // namespace vok::math
