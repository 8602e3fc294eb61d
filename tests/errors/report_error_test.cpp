/*
 * Raises errors through nested Propagating and Reporting calls and compares the report text that
 * reaches a recording dialog. A fixture test installs its dialog factory on a new thread, lets an
 * error climb to Reporting, and reads the collected reports once that thread has ended. The last
 * two tests need no dialog: one checks the text helpers directly, the other checks what is left
 * after ShieldHostCall has stopped an error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "errors/error_handling.h"
#include "support/error_reports.h"
#include "errors/trap.h"

namespace quaro {
namespace {

using RecordingDialog = test::RecordingErrorDialog;

// Each test gets a fresh thread: the module's state is per thread.
template <class Body>
void OnFreshThread(Body body) {
  // Joining before the return lets the body capture the test's locals by reference, and lets the
  // test read what the body wrote without a lock.
  std::thread(body).join();
}

class ReportErrorTest : public ::testing::Test {
 protected:
  void Install() {
    // The dialog writes to the fixture's vector, not to one of its own, so the reports can still
    // be read after the thread has ended.
    ErrorHandling::Install([this] { return std::make_unique<RecordingDialog>(&reports_); }, nullptr);
  }
  std::vector<std::string> reports_;
};

void FindLayerThatFails() {
  Propagating({"FindLayer", "basUtil"}, [] { throw Error(91, "quaro_ext", "D"); });
}

TEST_F(ReportErrorTest, WorkedReportLetterForLetter) {
  OnFreshThread([&] {
    Install();
    Reporting({"ExecuteModel", "clsISExecuteModel"}, [] { FindLayerThatFails(); });
    EXPECT_FALSE(ErrorHandling::FormattedFlag());
    ASSERT_NE(ErrorHandling::Dialog(), nullptr);
    EXPECT_TRUE(ErrorHandling::Dialog()->Visible());
  });
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0],
            "Record Call Stack Sequence - Bottom line is error line.\r\n"
            "\r\n"
            "\tExecuteModel clsISExecuteModel \r\n"
            "\tFindLayer basUtil \r\n"
            "\r\n"
            "Error Number \r\n"
            "\t91\r\n"
            "Description\r\n"
            "\tD\r\n"
            "\r\n");
}

TEST_F(ReportErrorTest, TwoPropagatingProceduresGiveThreeLinesAndOneBlock) {
  Error seen(0, "", "");
  OnFreshThread([&] {
    Install();
    // The same failing chain runs twice on one thread: first into a plain catch, which adds no
    // report, then under Reporting. The second run must still give one complete report.
    auto outer = [] { Propagating({"CreateFields", "basUtil"}, [] { FindLayerThatFails(); }); };
    try {
      outer();
    } catch (const Error& error) {
      seen = error;
    }
    Reporting({"isCalPctIS", "clsISExecuteModel"}, [&] { outer(); });
  });
  EXPECT_EQ(seen.number(), 91);
  EXPECT_EQ(seen.source(), "quaro_ext");
  ASSERT_EQ(reports_.size(), 1u);
  const std::string& report = reports_[0];
  auto top = report.find("\tisCalPctIS clsISExecuteModel \r\n");
  auto middle = report.find("\tCreateFields basUtil \r\n");
  auto bottom = report.find("\tFindLayer basUtil \r\n");
  ASSERT_NE(top, std::string::npos);
  EXPECT_LT(top, middle);
  EXPECT_LT(middle, bottom);
  // A second error block would put the last match after the first, so equal positions mean the
  // block isn't repeated.
  EXPECT_EQ(report.find("Error Number "), report.rfind("Error Number "));
}

TEST_F(ReportErrorTest, TwoReportsAccumulateInOneDialogEarlierFirst) {
  OnFreshThread([&] {
    Install();
    Reporting({"First", "basUtil"}, [] { throw Error(5, "s", "one"); });
    IErrorDialog* dialog = ErrorHandling::Dialog();
    // The 7 is the value Reporting hands back when the body throws instead of returning its own
    // int.
    EXPECT_EQ(Reporting({"Second", "basUtil"}, 7, []() -> int { throw Error(6, "s", "two"); }), 7);
    EXPECT_EQ(ErrorHandling::Dialog(), dialog);
  });
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_NE(reports_[0].find("\tFirst basUtil \r\n"), std::string::npos);
  EXPECT_NE(reports_[0].find("\tone\r\n"), std::string::npos);
  EXPECT_NE(reports_[1].find("\tSecond basUtil \r\n"), std::string::npos);
  EXPECT_NE(reports_[1].find("\t6\r\n"), std::string::npos);
}

TEST(ErrorLineText, LineZeroIsEmpty) {
  EXPECT_EQ(ErrorLineText(0), "");
  EXPECT_EQ(ErrorLineText(120), "Line : 120");
  EXPECT_EQ(ProcedureText("FindLayer", "basUtil"), "FindLayer basUtil ");
  EXPECT_EQ(ProcedureText("FindLayer", "basUtil", 120), "FindLayer basUtil Line : 120");
}

TEST(ShieldHostCall, AnErrorLeavingThroughTheHostClearsTheFlag) {
  OnFreshThread([] {
    bool ok = ShieldHostCall([] { Propagating({"RefreshForm", "ISParams"}, [] { throw Error(9, "s", "x"); }); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(ErrorHandling::FormattedFlag());
  });
}

}  // namespace
}  // namespace quaro
