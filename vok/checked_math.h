// Checked floating-point math: a computation whose result is not a finite number, or which the
// floating-point environment reports as a domain error, a pole, an overflow or an underflow that
// lost the whole value, raises InvalidResultError instead of handing back a special value.
#pragma once

#include <utility>

namespace vok {

// Raises InvalidResultError ("Invalid Result").
[[noreturn]] void raiseInvalidResult();

// Clears the floating-point error flags that checkMathResult looks at.
void clearMathErrors() noexcept;

// The value itself when it is finite and no error flag was raised since clearMathErrors;
// InvalidResultError otherwise. A subnormal result counts as sound; underflow to zero does not.
double checkMathResult(double value);

// The value when it is finite; InvalidResultError otherwise (no flags are looked at).
double checkedResult(double value);

// Runs a computation (typically one call of a C math function) under the flag check.
template <class Compute>
double checkedMath(Compute&& compute) {
    clearMathErrors();
    return checkMathResult(std::forward<Compute>(compute)());
}

// base raised to exponent.
double checkedPow(double base, double exponent);

}  // namespace vok
