// Fixed-precision formatting against printf (with the differences told in printfRounding.h):
// every cent value 0.00-9999.99 and a million random values, each positive and negative at every
// precision 0-6. Prints the mismatches of each set, the first few of them, and the total; exits 1
// when there is one. Usage: fixed_precision_probe [random values [seed]]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/printfRounding.h"
#include "vok/formatNumber.h"

namespace {

constexpr int kLargestPrecision = 6;
constexpr int kShownMismatches = 5;

struct Tally {
    const char* name;
    long long compared = 0;
    long long mismatches = 0;

    void check(double value) {
        for (const double signedValue : {value, -value})
            for (int precision = 0; precision <= kLargestPrecision; ++precision) {
                ++compared;
                const std::string expected = bench::printfRounded(signedValue, precision);
                const std::string written = vok::formatFloat(signedValue, 0, precision).c_str();
                if (written == expected) continue;
                if (++mismatches <= kShownMismatches)
                    std::printf("  %s: %.17g at %d: \"%s\", printf \"%s\"\n", name, signedValue, precision,
                                written.c_str(), expected.c_str());
            }
    }

    void report() const { std::printf("%-8s %12lld compared %10lld mismatches\n", name, compared, mismatches); }
};

// Random values of three kinds in turn: decimal numbers as people type them (up to 15 digits, up
// to 8 of them after the point), money amounts up to ten billion, and doubles with random bits
// between about 1e-9 and 1e18.
class RandomValues {
public:
    explicit RandomValues(std::uint64_t seed) : engine_(seed) {}

    double next() {
        switch (turn_++ % 3) {
        case 0: {
            const double digits = std::pow(10.0, pick(1, 15));
            const double whole = std::floor(std::uniform_real_distribution<double>(0, digits)(engine_));
            return whole / std::pow(10.0, pick(0, 8));
        }
        case 1:
            return static_cast<double>(std::uniform_int_distribution<std::int64_t>(0, 1'000'000'000'000)(engine_)) /
                   100.0;
        default: {
            const double mantissa = std::uniform_real_distribution<double>(0.5, 1.0)(engine_);
            return std::ldexp(mantissa, pick(-30, 60));
        }
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

    std::mt19937_64 engine_;
    unsigned turn_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const long long randomCount = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261216;

    Tally cents{"cents"};
    for (int value = 0; value < 1'000'000; ++value) cents.check(value / 100.0);
    Tally random{"random"};
    RandomValues values(seed);
    for (long long i = 0; i < randomCount; ++i) random.check(values.next());

    cents.report();
    random.report();
    const long long total = cents.mismatches + random.mismatches;
    std::printf("mismatches: %lld (random seed %llu)\n", total, static_cast<unsigned long long>(seed));
    return total == 0 ? 0 : 1;
}
