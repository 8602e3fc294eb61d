/*
 * Provides the sample store, the window, the simulated typing and the failing saves that the
 * editor tests share. SetUp writes the store and directs error reports into a list, Open builds a
 * window that loads the store, and the key helpers then act on the widget that has the focus. A
 * test may change the store file between SetUp and Open. TearDown fails a test that leaves a
 * report in the list, so a test that provokes one has to clear it.
 */
#include "editor_test_support.h"

#include <sys/resource.h>

#include <QAction>
#include <csignal>

#include "coefficients/coefficient_store.h"
#include "errors/error_handling.h"
#include "support/fixtures.h"
#include "util/number_text.h"

namespace quaro::coefficients::forms::test {
namespace fs = std::filesystem;

namespace {

// Puts the texts in unescaped, so a name with "&" or "<" would break the XML. Numbers are passed
// as text to keep their spelling, such as "12.5".
std::string ClassXml(int id, const std::string& name, const std::string& high, const std::string& med,
                     const std::string& low) {
  return "<LCClass ID=\"" + std::to_string(id) + "\"><LCName>" + name + "</LCName><LCHigh>" + high +
         "</LCHigh><LCMed>" + med + "</LCMed><LCLow>" + low + "</LCLow></LCClass>";
}

// Keeps a reference to the log, so the log has to outlive the dialog. Visibility is just a
// remembered flag; no window appears.
class RecordingDialog final : public IErrorDialog {
 public:
  explicit RecordingDialog(std::vector<std::string>& log) : log_(log) {}
  void AppendErrorText(const std::string& text) override { log_.push_back(text); }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  std::vector<std::string>& log_;
  bool visible_ = false;
};

}  // namespace

std::string SampleStoreXml() {
  return "<ISModelProperties><ISLCDefs>"
         "<ISLCDef><LCType>Set A</LCType><LCClasses>" +
         ClassXml(11, "Water", "0", "0", "0") + ClassXml(21, "Developed", "45", "30", "12.5") +
         ClassXml(31, "Barren", "10", "5", "2") +
         "</LCClasses></ISLCDef>"
         "<ISLCDef><LCType>Five</LCType><LCClasses>" +
         ClassXml(1, "One", "90", "80", "70") + ClassXml(2, "Two", "60", "50", "40") +
         ClassXml(3, "Three", "30", "20", "10") + ClassXml(4, "Four", "9", "8", "7") +
         ClassXml(5, "Five", "3", "2", "1") +
         "</LCClasses></ISLCDef>"
         "<ISLCDef><LCType>Empty</LCType><LCClasses/></ISLCDef>"
         "</ISLCDefs></ISModelProperties>";
}

clsISModelProperties ReadStore(const fs::path& storePath) {
  clsISModelProperties document;
  EXPECT_TRUE(GetISModelProperties(document, storePath));
  return document;
}

std::vector<std::string> ClassLines(const clsISModelProperties& document, const std::string& setName) {
  std::vector<std::string> lines;
  const clsISLCDef* def = document.ISLCDefs().Find(setName);
  // An unknown set gives one explanatory line, so that a comparison shows the reason; a set
  // without classes gives an empty list.
  if (!def) return {"(no set " + setName + ")"};
  for (const clsLCClass& c : def->LCClasses())
    lines.push_back(FormatInteger(c.ID()) + "," + c.LCName() + "," + FormatSingle(c.LCHigh()) + "," +
                    FormatSingle(c.LCMed()) + "," + FormatSingle(c.LCLow()));
  return lines;
}

StoreWriteBlocker::StoreWriteBlocker(fs::path etcFolder) : etc_(std::move(etcFolder)) {
  if (!quaro::test::RunningAsRoot()) {
    // Without write permission on the folder, no file in it can be created, renamed or removed,
    // while the store stays readable.
    fs::permissions(etc_, fs::perms::owner_read | fs::perms::owner_exec);
    return;
  }
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  oldSoftLimit_ = limit.rlim_cur;
  // The limit is in bytes and holds for every file this process writes, so the blocker should live
  // no longer than the save under test. The hard limit is left alone, which allows the soft one to
  // be raised again.
  limit.rlim_cur = 16;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  usedLimit_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  EXPECT_TRUE(usedLimit_) << "could not limit file sizes";
}

StoreWriteBlocker::~StoreWriteBlocker() {
  if (!usedLimit_) {
    fs::permissions(etc_, fs::perms::owner_all);
    return;
  }
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = oldSoftLimit_;
  setrlimit(RLIMIT_FSIZE, &limit);
  // Comes after the limit is lifted, so that no write in between can end the process.
  std::signal(SIGXFSZ, SIG_DFL);
}

void EditorTest::SetUp() {
  // The factory captures the fixture, so TearDown has to replace it before the fixture is
  // destroyed.
  ErrorHandling::Install([this] { return std::make_unique<RecordingDialog>(reports_); }, nullptr);
  fs::create_directories(Etc());
  quaro::test::WriteFile(Store(), SampleStoreXml());
}

void EditorTest::TearDown() {
  // The window goes first, while error handling is still installed, then the dialog that refers to
  // the list of reports.
  editor_.reset();
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install({}, nullptr);
  EXPECT_TRUE(reports_.empty()) << "unexpected error report:\n" << (reports_.empty() ? "" : reports_.front());
}

bool EditorTest::Open() {
  editor_ = std::make_unique<frmISModelProps>(install_.path(), prompts_);
  if (!editor_->Form_Load()) return false;
  editor_->show();
  editor_->activateWindow();
  // Keys go to the focus widget, and there is none until the window is active.
  EXPECT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
  Grid().setFocus();
  return true;
}

void EditorTest::Trigger(const char* actionName) const {
  auto* action = editor_->findChild<QAction*>(actionName);
  ASSERT_NE(action, nullptr) << actionName;
  action->trigger();
}

std::string EditorTest::RowText(int row) const {
  std::string text;
  for (int c = 0; c < LCGrid::kCols; ++c) text += (c ? "|" : "") + Cell(row, c);
  return text;
}

void EditorTest::Type(const std::string& characters) const {
  for (char character : characters) {
    // Looked up again for each character, as a key can open the edit box and move the focus. A
    // failed ASSERT leaves just this helper, not the calling test.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, character);
  }
}

void EditorTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "nothing has the focus";
  QTest::keyClick(target, key, modifiers);
}

}  // namespace quaro::coefficients::forms::test
