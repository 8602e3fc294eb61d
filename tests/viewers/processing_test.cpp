/*
 * Tests the progress notice and the callback that ProcessingProgress makes for it. A run calls the
 * callback with a fraction and a text; the callback moves the bar, at most once per interval, and
 * its result tells the run whether to go on. Cancelling the notice turns that result to false.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <memory>

#include "viewers/frm_is_processing.h"

namespace quaro::viewers {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(ProcessingNotice, SaysWhatIsGoingOn) {
  frmISProcessing notice;
  auto* label = notice.findChild<QLabel*>("lblProcessing");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Performing Quarolin.  Please wait...");
}

TEST(ProcessingNotice, BarFollowsTheFractionClamped) {
  frmISProcessing notice;
  // The bar runs from 0 to 1000, so 0.25 gives 250. NaN has its own case because comparisons with
  // it are false, so a clamp built on them can let it through.
  const std::pair<double, int> cases[] = {{0.0, 0}, {0.25, 250}, {1.0, 1000}, {-0.5, 0}, {1.5, 1000}, {NAN, 0}};
  for (auto [fraction, value] : cases) {
    notice.SetProgress(fraction);
    EXPECT_EQ(notice.ProgressValue(), value) << fraction;
  }
}

TEST(ProcessingProgress, UpdatesAtMostOncePerInterval) {
  frmISProcessing notice;
  // An hour can't pass during the test, so the second report surely falls within the interval.
  host::Progress progress = ProcessingProgress(notice, hours(1));
  EXPECT_TRUE(progress(0.5, "tabulating"));
  EXPECT_EQ(notice.ProgressValue(), 500) << "the first call always shows";
  EXPECT_TRUE(progress(0.9, "tabulating"));
  EXPECT_EQ(notice.ProgressValue(), 500) << "a call within the interval is skipped";

  // With a zero interval no report is held back, so the bar reaches 700 right after 0.1 was shown.
  host::Progress eager = ProcessingProgress(notice, milliseconds(0));
  EXPECT_TRUE(eager(0.1, ""));
  EXPECT_TRUE(eager(0.7, ""));
  EXPECT_EQ(notice.ProgressValue(), 700);
}

TEST(ProcessingProgress, CancelAsksTheRunToStopFromTheNextReportOn) {
  frmISProcessing notice;
  host::Progress progress = ProcessingProgress(notice, hours(1));
  EXPECT_TRUE(progress(0.1, ""));
  auto* cancel = notice.findChild<QPushButton*>("cmdCancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "&Cancel");
  cancel->click();
  // Even within the interval, when the notice isn't redrawn.
  EXPECT_FALSE(progress(0.2, ""));
  EXPECT_FALSE(progress(0.3, ""));
  EXPECT_FALSE(cancel->isEnabled());
}

TEST(ProcessingProgress, OutlivesTheNoticeWithoutHarm) {
  auto notice = std::make_unique<frmISProcessing>();
  host::Progress progress = ProcessingProgress(*notice, milliseconds(0));
  // The callback is still held after its notice is destroyed; it must then report true, so the run
  // carries on.
  notice.reset();
  EXPECT_TRUE(progress(0.5, "after the notice closed"));
}

}  // namespace
}  // namespace quaro::viewers
