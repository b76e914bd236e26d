#pragma once
// The number texts the game shows and logs, digit for digit as players saw them.
#include <string>

namespace rl::fmt {
// A float's default text: 7 significant digits, trailing zeros dropped, exponent form
// ("1.234568E+07") outside 1e-4 .. 1e7, "NaN", "Infinity", "-Infinity"; '.' as separator.
std::string num(float v);
std::string num(double v) = delete; // the game prints 32-bit floats; say which you mean
std::string num(int v);
// Custom integer patterns "0", "00", ...: the float rounded half away from zero (after the
// 7-digit pre-rounding), zero-padded to `zeros` digits; a zero result loses its sign.
std::string zeroPad(float v, int zeros);
std::string zeroPad(int v, int zeros);
} // namespace rl::fmt
