/*
 * Checks the text helpers behind message boxes and file dialogs, which need no window: the answer
 * a box falls back on, line breaks, titles, filter strings and default extensions. Each test feeds
 * literal input and compares the whole result.
 */
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include "ui/file_filter.h"
#include "util/error.h"

namespace quaro::ui {
namespace {

TEST(MessageTextTest, SafeAnswerPrefersCancelThenNoThenAbortThenOk) {
  EXPECT_EQ(SafeAnswer(Buttons::Ok), Answer::Ok);
  EXPECT_EQ(SafeAnswer(Buttons::OkCancel), Answer::Cancel);
  EXPECT_EQ(SafeAnswer(Buttons::AbortRetryIgnore), Answer::Abort);
  EXPECT_EQ(SafeAnswer(Buttons::YesNoCancel), Answer::Cancel);
  EXPECT_EQ(SafeAnswer(Buttons::YesNo), Answer::No);
  EXPECT_EQ(SafeAnswer(Buttons::RetryCancel), Answer::Cancel);
  EXPECT_FALSE(IsQuestion(Buttons::Ok));
  EXPECT_TRUE(IsQuestion(Buttons::RetryCancel));
}

TEST(MessageTextTest, CarriageReturnsBecomeLineBreaks) {
  // A CR LF pair is one break, but LF followed by CR is two, which is why an empty line stands
  // between c and d.
  EXPECT_EQ(NormalizeLineBreaks("a\rb\r\nc\n\rd\r"), "a\nb\nc\n\nd\n");
  EXPECT_EQ(NormalizeLineBreaks("\r\r\n"), "\n\n");
  EXPECT_EQ(ShownTitle(""), kDefaultCaption);
  EXPECT_EQ(ShownTitle("Run"), "Run");
}

TEST(FileFilterTest, ParsesCaptionPatternPairs) {
  // The blank before the second pattern is dropped: "*.txt; *.csv" gives "*.txt" and "*.csv".
  auto filters = ParseFileFilter("Text (*.txt;*.csv)|*.txt; *.csv|All files (*.*)|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], (FileFilter{"Text (*.txt;*.csv)", {"*.txt", "*.csv"}}));
  EXPECT_EQ(filters[1], (FileFilter{"All files (*.*)", {"*.*"}}));
  EXPECT_TRUE(ParseFileFilter("").empty());
  // Three parts leave the last caption without a pattern; the next line has a pattern part that
  // holds nothing but blanks and a separator.
  EXPECT_THROW(ParseFileFilter("Text|*.txt|Lonely"), Error);
  EXPECT_THROW(ParseFileFilter("Text| ; "), Error);
}

TEST(FileFilterTest, CaptionLosesOnlyAPatternGroup) {
  EXPECT_EQ(CaptionWithoutPatterns("Text (*.txt;*.csv)"), "Text");
  EXPECT_EQ(CaptionWithoutPatterns("Shapefile"), "Shapefile");
  EXPECT_EQ(CaptionWithoutPatterns("Coefficients (version 2)"), "Coefficients (version 2)");
}

TEST(FileFilterTest, DefaultExtensionOnlyWhenNameHasNone) {
  EXPECT_EQ(WithDefaultExtension("/tmp/out", ".txt"), "/tmp/out.txt");
  // The dot is optional: "xml" and ".txt" both end up with exactly one.
  EXPECT_EQ(WithDefaultExtension("/tmp/out", "xml"), "/tmp/out.xml");
  EXPECT_EQ(WithDefaultExtension("/tmp/out.csv", ".txt"), "/tmp/out.csv");
  EXPECT_EQ(WithDefaultExtension("/tmp/out", ""), "/tmp/out");
  EXPECT_EQ(WithDefaultExtension("", ".txt"), "");
}

}  // namespace
}  // namespace quaro::ui
