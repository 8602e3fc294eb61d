// The viewers from the keyboard: mnemonics on their buttons and labels,
// Tab in reading order, Escape closes (or, on the progress notice, asks the
// run to stop), Enter presses the default button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "host/memory/memory_host.h"
#include "support/fixtures.h"
#include "support/keyboard_checks.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"
#include "viewers/error_log_window.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/frm_is_about.h"
#include "viewers/frm_is_processing.h"
#include "viewers/frm_is_tparams.h"

namespace quaro::viewers {
namespace {

// Gives the viewers what they need to open: a document whose focus map holds one layer, and a
// temporary folder that serves both as the layer's workspace and as the help window's installation
// folder. Windows opened through Keep belong to the fixture and live until the test ends, even
// after a key has closed them.
class ViewerKeysTest : public ::testing::Test {
 public:
  void SetUp() override {
    document_->SetFocusMap(map_);
    auto layer = host::MakePolygonLayer("sheds_is", {{"ID", host::FieldType::Integer}});
    layer->MemoryClass()->SetWorkspacePath(folder_.path().string());
    map_->AddLayer(layer);
    // Named after the layer, with the "prm" that the tests pass to frmISTParams, and placed in the
    // layer's workspace.
    quaro::test::WriteFile(folder_ / "sheds_is.prm", "the run's parameters");
    std::filesystem::create_directory(folder_ / "help");
    quaro::test::WriteFile(folder_ / "help" / "is_index.html", "<html><body>Help</body></html>");
  }
  // Each viewer, shown; `closesOnEnter`: its default button closes it.
  struct Case {
    const char* name;
    // Takes the fixture as an argument because the table of cases is built at namespace scope,
    // before any fixture exists.
    std::function<QWidget*(ViewerKeysTest&)> open;
    bool closesOnEnter;
  };
  // Shows the window, takes ownership and returns a plain pointer for the test to use. The pointer
  // stays valid when owned_ grows, since the vector moves only the unique_ptrs and not the
  // windows.
  QWidget* Keep(std::unique_ptr<QWidget> window) {
    window->show();
    // Lets Qt deliver the pending show and layout events before a test inspects the window or
    // sends it keys.
    QApplication::processEvents();
    owned_.push_back(std::move(window));
    return owned_.back().get();
  }

  quaro::test::TempDir folder_;
  // Declared before application_, which is constructed from it; members are initialized in order
  // of declaration.
  std::shared_ptr<host::MemoryDocument> document_ = std::make_shared<host::MemoryDocument>();
  host::MemoryApplication application_{document_};
  host::MemoryMapPtr map_ = std::make_shared<host::MemoryMap>();
  ui::ScriptedPrompts prompts_;
  // Kept last so that it is destroyed first: the windows go while the application, prompts and
  // folder handed to them still exist.
  std::vector<std::unique_ptr<QWidget>> owned_;
};

const ViewerKeysTest::Case kViewers[] = {
    {"layer parameters viewer",
     [](ViewerKeysTest& t) {
       auto viewer = std::make_unique<frmISTParams>(t.application_, "prm", t.prompts_);
       viewer->Activate();
       return t.Keep(std::move(viewer));
     },
     true},
    {"help browser",
     [](ViewerKeysTest& t) { return t.Keep(std::make_unique<frmHelpBrowser2>(t.folder_.path(), t.prompts_)); }, true},
    {"about box", [](ViewerKeysTest& t) { return t.Keep(std::make_unique<frmISAbout>(Version{1, 2, 3})); }, true},
    {"error log", [](ViewerKeysTest& t) { return t.Keep(std::make_unique<ErrorLogWindow>()); }, true},
    {"progress notice", [](ViewerKeysTest& t) { return t.Keep(std::make_unique<frmISProcessing>()); }, false},
};

TEST_F(ViewerKeysTest, EachViewerHasMnemonicsAndTabsInReadingOrder) {
  for (const Case& viewer : kViewers) {
    QWidget* shown = viewer.open(*this);
    // Joining the problems into one string and comparing it with "" makes a failure print the
    // problems themselves.
    EXPECT_EQ(quaro::test::MnemonicProblems(*shown).join('\n').toStdString(), "") << viewer.name;
    EXPECT_EQ(quaro::test::TabOrderProblems(*shown).join('\n').toStdString(), "") << viewer.name;
  }
  // The layer list is reached from its label.
  auto viewer = std::make_unique<frmISTParams>(application_, "prm", prompts_);
  // This viewer is neither activated nor shown, so the label must be tied to the list by
  // construction alone.
  EXPECT_EQ(viewer->findChild<QLabel*>("lblSelLayer")->buddy(), viewer->findChild<QComboBox*>("cboSelLayers"));
}

TEST_F(ViewerKeysTest, EscapeClosesEachViewerAndEnterPressesItsDefaultButton) {
  for (const Case& viewer : kViewers) {
    // Skips the progress notice, where neither key closes the window; it has its own test below.
    if (!viewer.closesOnEnter) continue;
    QWidget* escaped = viewer.open(*this);
    // The key goes to a control inside the window, so the test also shows that the control doesn't
    // swallow it.
    QTest::keyClick(&quaro::test::FirstControl(*escaped), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible()) << viewer.name;
    // Escape has closed the first window, so Enter needs a fresh one.
    QWidget* entered = viewer.open(*this);
    QTest::keyClick(&quaro::test::FirstControl(*entered), Qt::Key_Return);
    EXPECT_FALSE(entered->isVisible()) << viewer.name;
  }
}

// Enter is sent first: once Escape has set the request, CancelRequested could no longer show that
// Enter left it alone.
TEST_F(ViewerKeysTest, OnTheProgressNoticeEscapeStopsTheRunButAStrayEnterDoesNot) {
  frmISProcessing notice;
  notice.show();
  QTest::keyClick(&notice, Qt::Key_Return);
  EXPECT_FALSE(notice.CancelRequested());
  QTest::keyClick(&notice, Qt::Key_Escape);
  EXPECT_TRUE(notice.CancelRequested());
  EXPECT_TRUE(notice.isVisible()) << "the run closes it once it has stopped";
}

}  // namespace
}  // namespace quaro::viewers
