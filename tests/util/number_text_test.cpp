/*
 * Checks how numbers become text and text becomes numbers. Formatting is compared with exact
 * strings, rounding with what printf and strtod give, and failed conversions by the number that
 * the error carries.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "util/error.h"

namespace quaro {
namespace {

TEST(FormatSingle, ShortestFormWithAtMostSevenDigits) {
  struct Case { float value; const char* text; };
  // 100/3 as a float is about 33.333332, which seven digits cut to 33.33333. Negative zero loses
  // its sign, and exponents have at least two digits.
  for (auto [value, text] : {Case{90.0f, "90"}, Case{12.5f, "12.5"}, Case{100.0f / 3.0f, "33.33333"},
                             Case{0.0f, "0"}, Case{-0.0f, "0"}, Case{85.5f, "85.5"}, Case{0.1f, "0.1"},
                             Case{1e20f, "1E+20"}, Case{1.5e-7f, "1.5E-07"}, Case{-3.25f, "-3.25"}}) {
    EXPECT_EQ(FormatSingle(value), text) << value;
  }
}

TEST(FormatDouble, FifteenSignificantDigits) {
  // The sum is stored as 0.30000000000000004; fifteen digits hide the tail.
  EXPECT_EQ(FormatDouble(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatDouble(1234567.125), "1234567.125");
  EXPECT_EQ(FormatDouble(-1.0 / 3.0), "-0.333333333333333");
  EXPECT_EQ(FormatDouble(1e300), "1E+300");
}

TEST(ParseNumber, AcceptsDecimalNumbersInEitherSeparator) {
  EXPECT_EQ(ParseNumber("12.5"), 12.5);
  EXPECT_EQ(ParseNumber("12,5"), 12.5);
  EXPECT_EQ(ParseNumber("  -3 "), -3.0);
  EXPECT_EQ(ParseNumber("+.5"), 0.5);
  EXPECT_EQ(ParseNumber("5."), 5.0);
  EXPECT_EQ(ParseNumber("1e3"), 1000.0);
  // "1,000.5" fails because a comma is a decimal separator here, never a thousands mark, and a
  // number can have just one.
  for (const char* bad : {"", " ", "abc", "1x", ".", "-", "1e", "1,000.5", "--1", "1 2", "inf", "nan"})
    EXPECT_FALSE(ParseNumber(bad).has_value()) << '"' << bad << '"';
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
}

TEST(RoundAsFixedText, ReadsBackWhatPrintfWrites) {
  // 9.995 is stored just below the half, 0.125 exactly on it (printf goes
  // to the even digit), 1e15 + 0.5 beyond the doubles' decimals.
  for (double value : {9.993, 9.995, 0.125, 0.135, -2.675, 12.4444, 99.999, 1e15 + 0.5, 0.0, 1e-9}) {
    for (int decimals : {0, 2, 6}) {
      char text[128];
      std::snprintf(text, sizeof text, "%.*f", decimals, value);
      // Compared for exact equality on purpose: the result has to be the very double that the
      // printed text reads back as.
      EXPECT_EQ(RoundAsFixedText(value, decimals), std::strtod(text, nullptr)) << value << " " << decimals;
    }
  }
  EXPECT_EQ(RoundAsFixedText(9.993, 2), 9.99);
  EXPECT_EQ(RoundAsFixedText(9.995, 2), 9.99);
}

TEST(TextToNumber, FailsAsThePlatformDoes) {
  // Fractions are rounded half to even, not cut off: 2.5 gives 2, but 3.5 gives 4.
  EXPECT_EQ(TextToInt32("2.5"), 2);
  EXPECT_EQ(TextToInt32("3.5"), 4);
  EXPECT_EQ(TextToInt16(" 7 "), 7);
  EXPECT_FLOAT_EQ(TextToSingle("33.33333"), 33.33333f);
  // Caught by hand because EXPECT_THROW would check the type alone, not the error number.
  try {
    TextToInt32("x");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kTypeMismatch);
  }
  try {
    // A valid number, but above 32767, the largest 16-bit value, so it is an overflow and not a
    // type mismatch.
    TextToInt16("40000");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kOverflow);
  }
}

}  // namespace
}  // namespace quaro
