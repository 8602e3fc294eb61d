#pragma once

// Numbers to text and back, the way the product writes and reads them.
// Files the product reads back always carry "." as decimal separator;
// readers accept "," too, so a file written under one locale reads the
// same under another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quaro {

// Shortest general form: at most 7 significant digits for a 32-bit float,
// 15 for a double, no trailing zeros, "." as separator; exponent form only
// for very large or very small magnitudes (33.33333, 12.5, 90, 1E+20).
std::string FormatSingle(float value);
std::string FormatDouble(double value);

// Decimal integer text.
std::string FormatInteger(std::int64_t value);

// A decimal number: blanks around it, optional sign, digits, optional
// fraction (after "." or ","), optional exponent. Nothing else.
std::optional<double> ParseNumber(std::string_view text);
bool HoldsNumber(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

// The number that the fixed-point text of `decimals` decimals reads back
// as, the text written as printf's "%.Nf" writes it (the value's exact
// binary fraction rounded): what a dBASE number field of that many
// decimals holds once written.
double RoundAsFixedText(double value, int decimals);

// Text to number conversions that fail like the platform's: a text that is
// not a number raises a type-mismatch error, a number out of range an
// overflow error (quaro::Error, numbers 13 and 6).
std::int32_t TextToInt32(std::string_view text);
std::int16_t TextToInt16(std::string_view text);
float TextToSingle(std::string_view text);
double TextToDouble(std::string_view text);

}  // namespace quaro
