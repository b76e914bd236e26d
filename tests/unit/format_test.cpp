/*
 * Checks how rl::fmt turns numbers into text: num for the shortest plain or exponent form at seven
 * significant digits, zeroPad for whole numbers with a minimum width. Tables of inputs and
 * expected strings drive the parameterised tests, and plain tests cover integers and the process
 * locale. For float padding, a slow rounding done on decimal digits serves as a second opinion,
 * compared with zeroPad over a large, repeatable set of values and their negatives.
 */
#include "platform/core/format.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

namespace {

struct FloatCase {
    float in;
    const char* want;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FloatCase.
void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.want;
}

class FormatNum : public testing::TestWithParam<FloatCase> {};

TEST_P(FormatNum, SevenSignificantDigits) {
    const auto& c = GetParam();
    EXPECT_EQ(rl::fmt::num(c.in), c.want);
}

// The literals are floats before they are formatted: 99999995 is stored as 99999992, hence
// 9.999999E+07 and no carry to 1E+08. Fixed form runs from 0.0001 up to 9999999; 0.00001 and 1e7
// already take an exponent.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatNum,
    testing::Values(FloatCase{100.0f / 3.0f, "33.33333"}, FloatCase{33.333336f, "33.33334"},
                    FloatCase{1.0f / 3.0f, "0.3333333"}, FloatCase{0.1f, "0.1"}, FloatCase{1e7f, "1E+07"},
                    FloatCase{12345678.0f, "1.234568E+07"}, FloatCase{0.0001f, "0.0001"},
                    FloatCase{0.00001f, "1E-05"}, FloatCase{-0.0f, "0"}, FloatCase{0.0f, "0"},
                    FloatCase{std::numeric_limits<float>::quiet_NaN(), "NaN"},
                    FloatCase{std::numeric_limits<float>::infinity(), "Infinity"},
                    FloatCase{-std::numeric_limits<float>::infinity(), "-Infinity"},
                    // An exact tie rounds up (C's %.7G would give 1234568).
                    FloatCase{1234568.5f, "1234569"},
                    // Plain values, negatives, trailing zeros, and the edges of fixed form.
                    FloatCase{1.0f, "1"}, FloatCase{-1.5f, "-1.5"}, FloatCase{250.0f, "250"},
                    FloatCase{9999999.0f, "9999999"}, FloatCase{-12345678.0f, "-1.234568E+07"},
                    FloatCase{99999995.0f, "9.999999E+07"}, FloatCase{0.00012345f, "0.00012345"},
                    FloatCase{0.000012345f, "1.2345E-05"}, FloatCase{1e-30f, "1E-30"},
                    FloatCase{std::numeric_limits<float>::max(), "3.402823E+38"},
                    FloatCase{std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
                    FloatCase{0.3f, "0.3"}, FloatCase{2.4999999f, "2.5"}, FloatCase{123.456f, "123.456"},
                    // Rounding to 7 digits carries into the next power of ten.
                    FloatCase{0.009999999776482582f, "0.01"}, FloatCase{9.999999747378752e-05f, "0.0001"},
                    FloatCase{0.9999999403953552f, "0.9999999"}));

TEST(FormatNum, IntegersArePlainDecimal) {
    EXPECT_EQ(rl::fmt::num(0), "0");
    EXPECT_EQ(rl::fmt::num(-42), "-42");
    EXPECT_EQ(rl::fmt::num(12345678), "12345678");
    // The magnitude 2147483648 does not fit in an int, so this catches formatting that negates
    // first.
    EXPECT_EQ(rl::fmt::num(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(FormatNum, IgnoresTheProcessLocale) {
    // A comma-decimal locale must not leak into the text, if the machine has one installed.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";
    // Both texts must be made before the old locale is put back.
    const std::string a = rl::fmt::num(1.5f), b = rl::fmt::num(12345678.0f);
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(a, "1.5");
    EXPECT_EQ(b, "1.234568E+07");
}

struct PadCase {
    float in;
    int zeros;
    const char* want;
};

void PrintTo(const PadCase& c, std::ostream* os) {
    *os << c.in << " with " << c.zeros << " zeros";
}

class FormatZeroPad : public testing::TestWithParam<PadCase> {};

TEST_P(FormatZeroPad, RoundsHalfAwayFromZero) {
    const auto& c = GetParam();
    EXPECT_EQ(rl::fmt::zeroPad(c.in, c.zeros), c.want);
}

// The width counts digits, not the sign, and is a minimum: -2.5 gives -03 and 99.5 gives 100. A
// result of zero loses its sign, and NaN and the infinities are not padded.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatZeroPad,
    testing::Values(
        PadCase{5.5f, 2, "06"}, PadCase{0.5f, 2, "01"}, PadCase{9.5f, 2, "10"}, PadCase{123.4f, 2, "123"},
        PadCase{-2.5f, 2, "-03"}, PadCase{-0.4f, 2, "00"}, PadCase{-0.4f, 1, "0"}, PadCase{-0.5f, 1, "-1"},
        // The 7-digit pre-rounding makes this 2.500000, which then rounds up.
        PadCase{2.4999999f, 1, "3"},
        // Not rounded through an integer: bankers' rounding would give 2 and 4.
        PadCase{2.5f, 1, "3"}, PadCase{3.5f, 1, "4"}, PadCase{0.49f, 2, "00"}, PadCase{0.0f, 2, "00"},
        PadCase{-0.0f, 2, "00"}, PadCase{99.5f, 2, "100"}, PadCase{59.99f, 2, "60"}, PadCase{7.0f, 3, "007"},
        PadCase{0.0004f, 1, "0"}, PadCase{12345678.0f, 2, "12345680"}, PadCase{1e10f, 1, "10000000000"},
        PadCase{9999999.5f, 1, "10000000"}, PadCase{std::numeric_limits<float>::quiet_NaN(), 2, "NaN"},
        PadCase{-std::numeric_limits<float>::infinity(), 2, "-Infinity"}));

// The digit-by-digit rounding (17 digits, then 7, then to a whole number), kept here as the
// reference the quick path must agree with.
std::string zeroPadByDigits(float v, int zeros) {
    // Needs a finite v: the loop below stops at the exponent's 'e', which the text of NaN or
    // infinity lacks.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(static_cast<double>(v)));
    std::string d17;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d17 += *p;
    int e = std::atoi(p + 1);
    // Adds one to the digit at last, turning nines on the way into zeros. Returns true when the
    // carry ran off the front, which leaves d one digit longer: 99 becomes 100.
    auto carry = [](std::string& d, int last) {
        int i = last;
        while (i >= 0 && d[static_cast<size_t>(i)] == '9')
            d[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            d.insert(0, "1");
        else
            ++d[static_cast<size_t>(i)];
        return i < 0;
    };
    std::string d = d17.substr(0, 7);
    // 0.0099999998 has the digits 9999999 then 7, so the carry overflows; d is cut back to seven
    // digits and the exponent goes from -3 to -2.
    if (d17[7] >= '5' && carry(d, 6)) {
        d = "1000000";
        ++e;
    }
    std::string whole;
    // Below 1, just a first digit in the tenths place can round up. From e = 6 on, all seven
    // digits are whole and zeros fill the rest: 12345678 gives 1234568 and one zero.
    if (e < 0)
        whole = (e == -1 && d[0] >= '5') ? "1" : "0";
    else if (e >= 6)
        whole = d + std::string(static_cast<size_t>(e - 6), '0');
    else {
        whole = d.substr(0, static_cast<size_t>(e) + 1);
        // Looks at the already rounded digits, so the float just below 2.5 has become 2.500000 and
        // gives 3. The carry may lengthen whole, as 99.5 does.
        if (d[static_cast<size_t>(e) + 1] >= '5') carry(whole, e);
    }
    if (static_cast<int>(whole.size()) < zeros)
        whole.insert(0, static_cast<size_t>(zeros) - whole.size(), '0');
    // Tested on the digits so that -0.4 gives 00, not -00.
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    return (std::signbit(v) && !zero) ? "-" + whole : whole;
}

TEST(FormatZeroPad, AgreesWithDigitRoundingNearHalvesAndEverywhereElse) {
    std::vector<float> values;
    for (int k = 0; k < 120; k += (k < 61 ? 1 : 7)) {
        // Every float within a few thousand steps of k + 0.5, where pre-rounding decides.
        float x = static_cast<float>(k) + 0.5f;
        for (int i = 0; i < 1500; ++i)
            x = std::nextafter(x, 0.0f);
        // Starts 1500 floats below the half and ends 1499 above it, so the half itself is
        // included.
        for (int i = 0; i < 3000; ++i, x = std::nextafter(x, 1e9f))
            values.push_back(x);
    }
    std::uint32_t seed = 12345;
    for (int i = 0; i < 60000; ++i) {
        // Unsigned wraparound is well defined, and the fixed seed gives the same values on each
        // run.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so unit lies in [0, 1); the scales below run from
        // 0.1 to a million.
        const float unit = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        values.push_back(unit * std::pow(10.0f, static_cast<float>(i % 8) - 1));
    }
    for (const float v : values)
        for (const float s : {v, -v})
            ASSERT_EQ(rl::fmt::zeroPad(s, 2), zeroPadByDigits(s, 2)) << std::setprecision(10) << s;
}

TEST(FormatZeroPad, Integers) {
    struct Case {
        int in, zeros;
        const char* want;
    };
    const Case cases[] = {{7, 2, "07"},
                          {-7, 2, "-07"},
                          {123, 2, "123"},
                          {0, 2, "00"},
                          {0, 1, "0"},
                          {5, 0, "5"},
                          {std::numeric_limits<int>::min(), 2, "-2147483648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(rl::fmt::zeroPad(c.in, c.zeros), c.want);
    }
}

} // namespace
