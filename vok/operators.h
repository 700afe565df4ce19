// The library's table of arithmetic operators on doubles, one function per operator.
// Every function raises a MathError instead of returning a value that is not a finite number.
#pragma once

#include <array>

namespace vok {

double opAdd(double a, double b);
double opSubtract(double a, double b);
double opMultiply(double a, double b);
// DivisionByZeroError when b is 0 or not a number.
double opDivide(double a, double b);
// InvalidResultError for a result that is not a finite number ((-8) ^ 0.5, 10 ^ 400).
double opPower(double a, double b);
double opPlus(double x);
double opNegate(double x);
// 1 x 2 x ... x n with n = x rounded to the nearest integer (1 when n < 2). Raises
// InvalidResultError as soon as the product leaves the double range, so 1e12! fails at once.
double opFactorial(double x);

using UnaryOperation = double (*)(double);
using BinaryOperation = double (*)(double, double);

struct Operator {
    char symbol;
    int precedence;  // a smaller number binds more tightly
    bool rightAssociative;
    UnaryOperation prefix;   // null when the operator has no prefix form
    UnaryOperation postfix;  // null when the operator has no postfix form
    BinaryOperation infix;   // null when the operator has no infix form
};

// ! ^ : * / + -, in this order.
extern const std::array<Operator, 7> operatorTable;

// The table entry for the symbol; null when there is none.
const Operator* findOperator(char symbol) noexcept;

}  // namespace vok
