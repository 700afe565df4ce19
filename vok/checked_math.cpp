#include "vok/checked_math.h"

#include <cfenv>
#include <cmath>

#include "vok/exceptions.h"

namespace vok {

namespace {

// Inexact results are the normal case of floating-point arithmetic and never count as an error.
constexpr int mathErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;

}  // namespace

void raiseInvalidResult() { throw InvalidResultError(); }

void clearMathErrors() noexcept { std::feclearexcept(mathErrorFlags); }

double checkMathResult(double value) {
    const int raised = std::fetestexcept(mathErrorFlags);
    // Underflow flags a subnormal result too; only a value lost entirely is an error.
    const bool lostToZero = (raised & FE_UNDERFLOW) != 0 && value == 0.0;
    if ((raised & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) != 0 || lostToZero) raiseInvalidResult();
    return checkedResult(value);
}

double checkedResult(double value) {
    if (!std::isfinite(value)) raiseInvalidResult();
    return value;
}

double checkedPow(double base, double exponent) {
    return checkedMath([=] { return std::pow(base, exponent); });
}

}  // namespace vok
