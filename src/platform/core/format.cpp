#include "platform/core/format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rl::fmt {

namespace {

// A finite non-zero float as 7 significant digits: the exact value is first written to 17
// significant digits, and that digit string is rounded half-up to 7. Rounding twice is deliberate:
// it is how the numbers were always shown (2.4999999f reads 2.5 here).
struct Digits7 {
    bool negative = false;
    std::string digits; // exactly 7 digits, first one non-zero
    int exponent = 0;   // value = d.dddddd x 10^exponent
};

Digits7 toDigits7(float v) {
    Digits7 r;
    r.negative = std::signbit(v);
    char buf[40];
    // A float widened to double is exact, and glibc prints the exact binary value correctly rounded.
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(static_cast<double>(v)));
    // buf: "d.dddddddddddddddde[+-]XX". Keep only the digits: under a comma-decimal C locale the
    // separator printf writes is not '.'.
    std::string d17;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d17 += *p;
    r.exponent = std::atoi(p + 1);
    r.digits = d17.substr(0, 7);
    if (d17[7] >= '5') {
        int i = 6;
        while (i >= 0 && r.digits[static_cast<size_t>(i)] == '9')
            r.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            r.digits = "1000000";
            ++r.exponent;
        } else {
            ++r.digits[static_cast<size_t>(i)];
        }
    }
    return r;
}

std::string nonFinite(float v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

std::string padded(std::string digits, int zeros, bool negative) {
    if (zeros < 1) zeros = 1;
    if (static_cast<int>(digits.size()) < zeros)
        digits.insert(0, static_cast<size_t>(zeros) - digits.size(), '0');
    const bool isZero = digits.find_first_not_of('0') == std::string::npos;
    return (negative && !isZero) ? "-" + digits : digits;
}

} // namespace

std::string num(float v) {
    if (!std::isfinite(v)) return nonFinite(v);
    if (v == 0.0f) return "0"; // also -0
    Digits7 d = toDigits7(v);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = d.negative ? "-" : "";
    const int e = d.exponent;
    if (e >= 7 || e < -4) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
        out += eb;
    } else if (e >= 0) {
        const auto intLen = static_cast<size_t>(e) + 1;
        if (digits.size() <= intLen) {
            out += digits + std::string(intLen - digits.size(), '0');
        } else {
            out += digits.substr(0, intLen) + "." + digits.substr(intLen);
        }
    } else {
        out += "0." + std::string(static_cast<size_t>(-e - 1), '0') + digits;
    }
    return out;
}

std::string num(int v) {
    return std::to_string(v);
}

std::string zeroPad(float v, int zeros) {
    if (!std::isfinite(v)) return nonFinite(v);
    if (v == 0.0f) return padded("0", zeros, false);
    // The timer shows two of these every frame. Pre-rounding to 7 digits moves a value by at most
    // one part in two million, so unless the fraction is that close to one half the result is
    // the plain half-up rounding, worked out without printing digits.
    const double mag = std::fabs(static_cast<double>(v));
    if (mag < 1e6) {
        const double whole = std::floor(mag);
        const double frac = mag - whole; // exact in double
        if (std::fabs(frac - 0.5) > mag * 2e-6 + 1e-12)
            return padded(std::to_string(static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0)), zeros,
                          std::signbit(v));
    }
    const Digits7 d = toDigits7(v);
    const int e = d.exponent;
    std::string whole;
    if (e < 0) {
        // Below 1: only 0.5 and above rounds (away from zero) to 1.
        whole = (e == -1 && d.digits[0] >= '5') ? "1" : "0";
    } else if (e >= 6) {
        whole = d.digits + std::string(static_cast<size_t>(e - 6), '0');
    } else {
        const auto intLen = static_cast<size_t>(e) + 1;
        whole = d.digits.substr(0, intLen);
        if (d.digits[intLen] >= '5') {
            int i = static_cast<int>(intLen) - 1;
            while (i >= 0 && whole[static_cast<size_t>(i)] == '9')
                whole[static_cast<size_t>(i--)] = '0';
            if (i < 0)
                whole.insert(0, "1");
            else
                ++whole[static_cast<size_t>(i)];
        }
    }
    return padded(whole, zeros, d.negative);
}

std::string zeroPad(int v, int zeros) {
    const long long w = v;
    return padded(std::to_string(w < 0 ? -w : w), zeros, w < 0);
}

} // namespace rl::fmt
