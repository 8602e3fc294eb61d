/*
 * Turns numbers into text and text into numbers without regard to the C locale. Both float
 * formatters go through FormatGeneral, and the TextTo functions all rest on ParseNumber, which
 * reports failure as an empty optional; ConvertOrThrow turns that into an error. Range checks for
 * the narrower types come after parsing, on the double.
 */
#include "util/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "util/error.h"

namespace quaro {
namespace {

// The general form with at most `digits` significant digits and no trailing
// zeros; the exponent gets the platform's look (1E+20, 1.5E-07).
std::string FormatGeneral(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // also turns -0 into 0
  // to_chars ignores the C locale, which a Qt application sets from the
  // environment: the files we write must carry "." whatever the user's settings.
  char buffer[64];
  // The general form switches to an exponent below 1E-04 or once the whole part needs more than
  // `digits` digits: with 7, 1234567 stays as it is and 12345678 becomes 1.234568E+07. At most 15
  // digits are asked for, so 64 bytes are ample.
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  std::string text(buffer, written.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  auto e = text.find('E');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  char sign = text[e + 1];
  std::string exponent = text.substr(e + 2);
  while (exponent.size() > 2 && exponent.front() == '0') exponent.erase(0, 1);
  return mantissa + "E" + sign + exponent;
}

}  // namespace

// Widening 0.1f gives 0.100000001490116; cutting at 7 digits brings back 0.1.
std::string FormatSingle(float value) { return FormatGeneral(static_cast<double>(value), 7); }
std::string FormatDouble(double value) { return FormatGeneral(value, 15); }
std::string FormatInteger(std::int64_t value) { return std::to_string(value); }

// Checks the grammar by hand while building a normalized copy, which from_chars then reads: "
// -1,5e3 " becomes "-1.5e3" and yields -1500.
std::optional<double> ParseNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && blank(text[i])) ++i;
  std::string normal;
  if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
  std::size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { normal += text[i++]; ++digits; }
  if (i < n && (text[i] == '.' || text[i] == ',')) {
    normal += '.';
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) { normal += text[i++]; ++digits; }
  }
  // Digits on either side of the separator will do, so ".5" and "5." pass, but "." or a lone sign
  // does not.
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    std::size_t expDigits = 0;
    while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) { exponent += text[j++]; ++expDigits; }
    // An exponent mark without digits, as in "1e", spoils the whole text.
    if (expDigits == 0) return std::nullopt;
    normal += exponent;
    i = j;
  }
  while (i < n && blank(text[i])) ++i;
  if (i != n) return std::nullopt;
  // from_chars, unlike strtod, doesn't take the decimal separator from the C locale.
  const char* first = normal.c_str();
  const char* last = first + normal.size();
  bool negative = *first == '-';
  // from_chars takes no leading plus, so the sign is skipped here and a minus applied to the
  // result.
  if (*first == '+' || *first == '-') ++first;
  double value = 0;
  auto parsed = std::from_chars(first, last, value, std::chars_format::general);
  if (parsed.ec != std::errc() || parsed.ptr != last || std::isinf(value)) return std::nullopt;
  return negative ? -value : value;
}

bool HoldsNumber(std::string_view text) { return ParseNumber(text).has_value(); }

double RoundHalfEven(double value) { return std::nearbyint(value); }  // default FE_TONEAREST

double RoundAsFixedText(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // The largest double has 309 digits before the point, which leaves 89 characters for sign, point
  // and decimals. A text that does not fit makes to_chars fail, and the value comes back
  // unrounded.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (written.ec != std::errc()) return value;
  double read = value;
  std::from_chars(buffer, written.ptr, read, std::chars_format::fixed);
  return read;
}

namespace {

double ConvertOrThrow(std::string_view text) {
  auto number = ParseNumber(text);
  if (!number) throw Error(errc::kTypeMismatch, kErrorSource, "Type mismatch");
  return *number;
}

template <class Int>
Int ToWhole(std::string_view text) {
  double rounded = RoundHalfEven(ConvertOrThrow(text));
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max()))
    throw Error(errc::kOverflow, kErrorSource, "Overflow");
  return static_cast<Int>(rounded);
}

}  // namespace

std::int32_t TextToInt32(std::string_view text) { return ToWhole<std::int32_t>(text); }
std::int16_t TextToInt16(std::string_view text) { return ToWhole<std::int16_t>(text); }

float TextToSingle(std::string_view text) {
  double value = ConvertOrThrow(text);
  // The check has to precede the cast, since converting a double outside float's range is
  // undefined.
  if (std::fabs(value) > std::numeric_limits<float>::max()) throw Error(errc::kOverflow, kErrorSource, "Overflow");
  return static_cast<float>(value);
}

double TextToDouble(std::string_view text) { return ConvertOrThrow(text); }

}  // namespace quaro
