/*
 * Tests the operator table of vok and the checked arithmetic under it. The first tests check each
 * row's symbol, precedence, associativity and which of its prefix, postfix and infix functions are
 * set, and that findOperator returns the row itself. Further tests check what those functions
 * compute, and which exception and message each non-finite result raises through
 * expectLibraryError. The checkedMath and vok::math tests feed volatile arguments so that the C
 * library really runs. They also raise every floating-point flag beforehand, to show that flags
 * left from earlier work do not fail a sound call.
 */
#include "vok/operators.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>

#include "expectLibraryError.h"
#include "vok/checked_math.h"
#include "vok/mathFunctions.h"
#include "vok/exceptions.h"

namespace {

// Non-finite inputs for the failure cases; inf also reaches vok::math::sin below.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Checks the table row by row in its order, so a row added, removed or moved fails here; the three
// flags only say whether that row's prefix, postfix or infix pointer is set.
TEST(OperatorTableTest, HoldsTheSevenOperatorsInOrderWithTheirSlots) {
    const struct {
        char symbol;
        int precedence;
        bool rightAssociative;
        bool prefix;
        bool postfix;
        bool infix;
    } expected[] = {
        {'!', 0, false, false, true, false},   {'^', 50, true, false, false, true},
        {':', 100, false, false, false, true}, {'*', 100, false, false, false, true},
        {'/', 100, false, false, false, true}, {'+', 200, false, true, false, true},
        {'-', 200, false, true, false, true},
    };
    // ASSERT rather than EXPECT: with a size mismatch the loop below would index past one of the
    // arrays.
    ASSERT_EQ(vok::operatorTable.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const vok::Operator& entry = vok::operatorTable[i];
        SCOPED_TRACE(std::string(1, expected[i].symbol));
        EXPECT_EQ(entry.symbol, expected[i].symbol);
        EXPECT_EQ(entry.precedence, expected[i].precedence);
        EXPECT_EQ(entry.rightAssociative, expected[i].rightAssociative);
        EXPECT_EQ(entry.prefix != nullptr, expected[i].prefix);
        EXPECT_EQ(entry.postfix != nullptr, expected[i].postfix);
        EXPECT_EQ(entry.infix != nullptr, expected[i].infix);
        // findOperator has to give the address of this very row, not an equal copy.
        EXPECT_EQ(vok::findOperator(entry.symbol), &entry);
    }
    // Symbols outside the table, including the terminating NUL of a C string, give nullptr.
    EXPECT_EQ(vok::findOperator('%'), nullptr);
    EXPECT_EQ(vok::findOperator('\0'), nullptr);
}

// ':' and '/' both divide (7 : 2 = 3.5). '^' takes negative and fractional exponents and a
// negative base with an integer exponent, (-2) ^ 3 = -8, and 0 ^ 0 gives 1. DBL_MAX * 1 stays
// finite, so the result check passes a value at the edge.
TEST(OperatorTableTest, InfixOperatorsCompute) {
    const struct {
        char symbol;
        double a;
        double b;
        double expected;
    } cases[] = {
        {'+', 2, 3, 5},   {'-', 2, 3, -1},    {'*', 2, 3, 6},     {':', 7, 2, 3.5},
        {'/', 7, 2, 3.5}, {'/', -7, 2, -3.5}, {'^', 2, 10, 1024}, {'^', 2, -1, 0.5},
        {'^', 9, 0.5, 3}, {'^', -2, 3, -8},   {'^', 0, 0, 1},     {'*', DBL_MAX, 1, DBL_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ' ' + c.symbol + ' ' + std::to_string(c.b));
        EXPECT_EQ(vok::findOperator(c.symbol)->infix(c.a, c.b), c.expected);
    }
}

TEST(OperatorTableTest, PrefixAndPostfixOperatorsCompute) {
    const struct {
        char symbol;
        bool postfix;
        double x;
        double expected;
    } cases[] = {
        {'+', false, 5, 5},    {'-', false, 5, -5},   {'-', false, -2.5, 2.5},  {'!', true, 4.4, 24},
        {'!', true, 4.6, 120}, {'!', true, 4.5, 120}, {'!', true, 0, 1},        {'!', true, 1, 1},
        {'!', true, -3, 1},    {'!', true, 0.49, 1},  {'!', true, 10, 3628800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.symbol) + ' ' + std::to_string(c.x));
        const vok::Operator* entry = vok::findOperator(c.symbol);
        EXPECT_EQ((c.postfix ? entry->postfix : entry->prefix)(c.x), c.expected);
    }
    // The largest factorial a double holds still works.
    EXPECT_TRUE(std::isfinite(vok::opFactorial(170)));
}

// Each lambda discards its result, so only the thrown type and message count. A zero divisor of
// either sign and a NaN divisor raise DivisionByZeroError. Every other non-finite or lost result
// raises InvalidResultError: 1e308 / 1e-308 overflowing to infinity, 0 ^ -1, and 10 ^ -400, which
// underflows to zero. 171! already exceeds DBL_MAX (170! is about 7.3e306).
TEST(OperatorTableTest, ResultsThatAreNoFiniteNumberRaise) {
    const LibraryErrorCase cases[] = {
        {"1 / 0", [] { vok::opDivide(1, 0); }, typeid(vok::DivisionByZeroError), "Division By Zero"},
        {"1 : -0", [] { vok::opDivide(1, -0.0); }, typeid(vok::DivisionByZeroError), "Division By Zero"},
        {"0 / 0", [] { vok::opDivide(0, 0); }, typeid(vok::DivisionByZeroError), "Division By Zero"},
        {"1 / NaN", [] { vok::opDivide(1, nan); }, typeid(vok::DivisionByZeroError), "Division By Zero"},
        {"1e308 / 1e-308", [] { vok::opDivide(1e308, 1e-308); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"(-8) ^ 0.5", [] { vok::opPower(-8, 0.5); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"0 ^ -1", [] { vok::opPower(0, -1); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"10 ^ 400", [] { vok::opPower(10, 400); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"10 ^ -400", [] { vok::opPower(10, -400); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"200 !", [] { vok::opFactorial(200); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"171 !", [] { vok::opFactorial(171); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"inf !", [] { vok::opFactorial(inf); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"NaN !", [] { vok::opFactorial(nan); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"max + max", [] { vok::opAdd(DBL_MAX, DBL_MAX); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"-max - max", [] { vok::opSubtract(-DBL_MAX, DBL_MAX); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"1e308 * 10", [] { vok::opMultiply(1e308, 10); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"inf * 0", [] { vok::opMultiply(inf, 0); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"+NaN", [] { vok::opPlus(nan); }, typeid(vok::InvalidResultError), "Invalid Result"},
        {"-inf", [] { vok::opNegate(inf); }, typeid(vok::InvalidResultError), "Invalid Result"},
    };
    expectLibraryErrors(cases);
}

// The bound on steady_clock time fails the test if an operand as large as 1e12 is worked through
// step by step instead of being refused at once.
TEST(OperatorTableTest, HugeFactorialsFailAtOnceInsteadOfLooping) {
    for (double x : {1e12, 1e300, DBL_MAX}) {
        SCOPED_TRACE(std::to_string(x));
        const auto start = std::chrono::steady_clock::now();
        expectLibraryError([x] { vok::opFactorial(x); }, typeid(vok::InvalidResultError), "Invalid Result");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

// Arguments the compiler cannot fold, so the C library really runs and sets its flags.
volatile double zero = 0.0;
// -1.0 gives sqrt(-1), log(-1) and, doubled and negated, acos(2).
volatile double minusOne = -1.0;
// -1000 makes exp overflow (e^1000) or underflow to zero (e^-1000). -740 gives e^-740, about
// 4e-322, which is below DBL_MIN yet above the smallest subnormal.
volatile double veryNegative = -1000.0;
volatile double subnormalExponent = -740.0;

// checkedMath runs the callable and turns a pole, a domain error, an overflow or an underflow to
// zero reported by the C library into InvalidResultError.
TEST(CheckedMathTest, ErrorsReportedByTheCLibraryRaise) {
    const struct {
        const char* name;
        std::function<double()> compute;
    } cases[] = {
        {"log(0), a pole", [] { return std::log(zero); }},
        {"sqrt(-1), a domain error", [] { return std::sqrt(minusOne); }},
        {"acos(2), a domain error", [] { return std::acos(-2.0 * minusOne); }},
        {"exp(1000), an overflow", [] { return std::exp(-veryNegative); }},
        {"exp(-1000), an underflow to zero", [] { return std::exp(veryNegative); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectLibraryError([&] { vok::checkedMath(c.compute); }, typeid(vok::InvalidResultError), "Invalid Result");
    }
}

// The library's own math functions: the C library's errors raise from the call itself.
TEST(MathFunctionsTest, ErrorsRaiseAndSoundResultsPass) {
    // Each vok::math wrapper listed raises by itself, without checkedMath around it. sin(inf) and
    // fmod(1, 0) are domain errors; ldexp(1, 5000) and cosh(1000) overflow.
    const struct {
        const char* name;
        std::function<double()> compute;
    } failing[] = {
        {"log(-1)", [] { return vok::math::log(minusOne); }},
        {"log(0)", [] { return vok::math::log(zero); }},
        {"log10(-1)", [] { return vok::math::log10(minusOne); }},
        {"sqrt(-1)", [] { return vok::math::sqrt(minusOne); }},
        {"asin(2)", [] { return vok::math::asin(2.0); }},
        {"acos(-2)", [] { return vok::math::acos(-2.0); }},
        {"exp(1000)", [] { return vok::math::exp(-veryNegative); }},
        {"exp(-1000)", [] { return vok::math::exp(veryNegative); }},
        {"pow(-8, 0.5)", [] { return vok::math::pow(-8.0, 0.5); }},
        {"fmod(1, 0)", [] { return vok::math::fmod(1.0, zero); }},
        {"cosh(1000)", [] { return vok::math::cosh(-veryNegative); }},
        {"ldexp(1, 5000)", [] { return vok::math::ldexp(1.0, 5000); }},
        {"sin(inf)", [] { return vok::math::sin(inf); }},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        expectLibraryError([&] { (void)c.compute(); }, typeid(vok::InvalidResultError), "Invalid Result");
    }
    // Exact results use EXPECT_EQ; log10 and atan2 get EXPECT_DOUBLE_EQ, which allows a few units
    // in the last place.
    EXPECT_EQ(vok::math::sqrt(4.0), 2.0);
    EXPECT_DOUBLE_EQ(vok::math::log10(1000.0), 3.0);
    EXPECT_DOUBLE_EQ(vok::math::atan2(1.0, 1.0), std::atan(1.0));
    EXPECT_EQ(vok::math::hypot(3.0, 4.0), 5.0);
    EXPECT_EQ(vok::math::pow(2.0, 10.0), 1024.0);
}

// Raising all four flags beforehand shows that the checks do not go by flags set before the call.
TEST(CheckedMathTest, SoundResultsPassEvenAfterEarlierErrors) {
    // A flag left over from an unrelated computation does not fail the next call.
    std::feraiseexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO | FE_UNDERFLOW);
    EXPECT_EQ(vok::checkedPow(2, 10), 1024);
    EXPECT_EQ(vok::checkedMath([] { return std::sqrt(4.0 - zero); }), 2.0);
    // A subnormal result keeps its value.
    const double tiny = vok::checkedMath([] { return std::exp(subnormalExponent); });
    // A nonzero subnormal passes, while exp(-1000), whose result is zero, raises in the test
    // above.
    EXPECT_GT(tiny, 0.0);
    EXPECT_LT(tiny, DBL_MIN);
}

// Any finite value passes unchanged, down to -DBL_MAX and zero; both infinities and NaN raise, and
// raiseInvalidResult throws with no value to check.
TEST(CheckedMathTest, CheckedResultRefusesOnlyNonFiniteValues) {
    EXPECT_EQ(vok::checkedResult(-DBL_MAX), -DBL_MAX);
    EXPECT_EQ(vok::checkedResult(0.0), 0.0);
    for (double value : {inf, -inf, nan})
        expectLibraryError([value] { vok::checkedResult(value); }, typeid(vok::InvalidResultError), "Invalid Result");
    expectLibraryError([] { vok::raiseInvalidResult(); }, typeid(vok::InvalidResultError), "Invalid Result");
}

}  // namespace
