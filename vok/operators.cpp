/*
 * Implements the double arithmetic operators, each passing its result through checkedResult or
 * checkedPow, and the symbol table that findOperator scans linearly.
 */
#include "vok/operators.h"

#include <cmath>

#include "vok/checked_math.h"
#include "vok/exceptions.h"

namespace vok {

double opAdd(double a, double b) { return checkedResult(a + b); }

double opSubtract(double a, double b) { return checkedResult(a - b); }

double opMultiply(double a, double b) { return checkedResult(a * b); }

double opDivide(double a, double b) {
    // A NaN divisor is refused up front, as well as zero; a NaN dividend is left to checkedResult.
    if (b == 0.0 || std::isnan(b)) throw DivisionByZeroError();
    return checkedResult(a / b);
}

double opPower(double a, double b) { return checkedPow(a, b); }

double opPlus(double x) { return checkedResult(x); }

double opNegate(double x) { return checkedResult(-x); }

double opFactorial(double x) {
    // Adding 0.5 and truncating rounds a positive x to the nearest integer: 4.6 gives 5, so 5! =
    // 120; a negative n skips the loop and gives 1.
    const double n = std::trunc(checkedResult(x) + 0.5);
    double product = 1.0;
    // The product overflows long before 171, so even a huge n ends the loop at once.
    for (double factor = 2.0; factor <= n; factor += 1.0) product = checkedResult(product * factor);
    return product;
}

// ':' and '/' are both division.
const std::array<Operator, 7> operatorTable = {{
    {'!', 0, false, nullptr, opFactorial, nullptr},
    {'^', 50, true, nullptr, nullptr, opPower},
    {':', 100, false, nullptr, nullptr, opDivide},
    {'*', 100, false, nullptr, nullptr, opMultiply},
    {'/', 100, false, nullptr, nullptr, opDivide},
    {'+', 200, false, opPlus, nullptr, opAdd},
    {'-', 200, false, opNegate, nullptr, opSubtract},
}};

const Operator* findOperator(char symbol) noexcept {
    for (const Operator& entry : operatorTable)
        if (entry.symbol == symbol) return &entry;
    return nullptr;
}

}  // namespace vok
