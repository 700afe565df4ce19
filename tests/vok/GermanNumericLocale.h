// A fixture that runs its tests with the German numeric locale (decimal comma) set in the
// process, as a program linked with a GUI toolkit has it, and restores the C locale after.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

class GermanNumericLocale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
            << "the German locale is missing (scripts/install-deps.sh generates it)";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale did not take effect";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};
