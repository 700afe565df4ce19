#include "vok/holidays.h"

namespace vok {

namespace {

int positiveModulo(int value, int divisor) {
    const int remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

}  // namespace

// The Gregorian computus as Knuth gives it (all divisions integer).
std::uint16_t getEasterDayOfYear(int year) {
    const int golden = year % 19 + 1;
    const int century = year / 100 + 1;
    const int skippedLeapDays = 3 * century / 4 - 12;
    const int moonCorrection = (8 * century + 5) / 25 - 5;
    const int sundayKey = 5 * year / 4 - skippedLeapDays - 10;
    int epact = positiveModulo(11 * golden + 20 + moonCorrection - skippedLeapDays, 30);
    if ((epact == 25 && golden > 11) || epact == 24) {
        ++epact;
    }
    int fullMoon = 44 - epact;  // day of March
    if (fullMoon < 21) {
        fullMoon += 30;
    }
    const int sunday = fullMoon + 7 - positiveModulo(sundayKey + fullMoon, 7);
    return std::uint16_t(sunday + 59 + (isLeapYear(year) ? 1 : 0));
}

// The second Sunday of May, or the first when the second is Whit Sunday.
std::uint16_t getMothersDayOfYear(int year) {
    const Date lastOfApril(30, 4, year);
    const int secondSunday = dayOfYear(30, 4, year) - lastOfApril.weekDay() + 14;
    if (secondSunday == getEasterDayOfYear(year) + 49) {
        return std::uint16_t(secondSunday - 7);
    }
    return std::uint16_t(secondSunday);
}

}  // namespace vok
