// Calibrate... in the editor, offscreen, on the grids of
// tests/apps/calibrate_fixtures.py: the figures numpy computed are shown
// before anything is saved, Save adds the set and the editor shows it, and
// every other way out leaves the store as it was, byte for byte.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "coefficients/forms/frm_calibrate.h"
#include "coefficients/store_session.h"
#include "editor_test_support.h"
#include "host/gdal/calibrate_coefficients.h"
#include "support/fixtures.h"
#include "viewers/frm_is_processing.h"
#include "viewers/object_names.h"

namespace quaro::coefficients::forms::test {
namespace fs = std::filesystem;
namespace {

// One line of expected.csv: value,cells,mean,p25,p75.
struct Expected {
  // The figures stay text, so they can be compared with the table's cells exactly as they are
  // displayed.
  std::string value, cells, mean, p25, p75;
};

// Splits each line at its commas and keeps the rows whose first field isn't empty, so blank lines
// drop out. No header is skipped. A file that can't be opened gives an empty list, which is why
// the tests check the number of rows before they compare them.
std::vector<Expected> ReadExpected(const fs::path& csv) {
  std::vector<Expected> rows;
  std::ifstream in(csv);
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    Expected row;
    std::getline(fields, row.value, ',');
    std::getline(fields, row.cells, ',');
    std::getline(fields, row.mean, ',');
    std::getline(fields, row.p25, ',');
    std::getline(fields, row.p75, ',');
    if (!row.value.empty()) rows.push_back(row);
  }
  return rows;
}

// A missing item reads "(none)", so a test that expects an empty cell doesn't pass on a cell that
// was never filled.
std::string CellText(const QTableWidget& table, int row, int col) {
  const QTableWidgetItem* item = table.item(row, col);
  return item ? item->text().toStdString() : std::string("(none)");
}

class CalibrateDialogTest : public EditorTest {
 protected:
  // Runs the Python script once per suite to write the grids and the expected figures. The suite
  // derived from this class inherits the function and so gets a directory of its own.
  static void SetUpTestSuite() {
    root_ = std::make_unique<quaro::test::TempDir>();
    const std::string command =
        "/usr/bin/python3 '" + (quaro::test::SourceDir() / "tests" / "apps" / "calibrate_fixtures.py").string() +
        "' make '" + (root_->path() / "grids").string() + "' > '" + (root_->path() / "make.log").string() + "' 2>&1";
    // The script's output went to make.log, which is shown when the script fails.
    ASSERT_EQ(std::system(command.c_str()), 0) << quaro::test::ReadFile(root_->path() / "make.log");
  }
  static void TearDownTestSuite() { root_.reset(); }
  // Usable only between SetUpTestSuite and TearDownTestSuite, while root_ is set.
  static std::string Grid(const char* name) { return (root_->path() / "grids" / name).string(); }

  // The map holds the land cover first, the impervious grid next.
  CalibrationAccess MapAccess(std::string landCover = Grid("lc.tif"), std::string impervious = Grid("imp.tif")) {
    // The paths are captured by value, because the returned function is called after this one has
    // ended and its parameters are gone.
    return {[=] {
              return std::vector<GridChoice>{{"landcover", landCover}, {"impervious", impervious}};
            },
            host::gdal::CalibrateCoefficients};
  }

  // Clicks Calibrate... and lets `work` drive the modal dialog while it is shown.
  void RunCalibrate(std::function<void(QDialog&)> work) {
    // The click on Calibrate... doesn't return until the modal dialog has closed, so the work on
    // the dialog has to be queued beforehand. The zero timer fires once the dialog's own event
    // loop runs.
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Without a dialog `seen` stays false, and the check after the click reports it.
      if (!dialog) return;
      seen = true;
      work(*dialog);
      if (dialog->isVisible()) dialog->reject();  // never leave the test hanging
    });
    QTest::mouseClick(&Button("CmdCalibrate"), Qt::LeftButton);
    EXPECT_TRUE(seen) << "the dialog was not shown";
    // The editor has to be the active window again before a test sends it more keys.
    editor_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor_.get()));
  }
  static void Click(QDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  static void Name(QDialog& dialog, const char* name) {
    dialog.findChild<QLineEdit*>("txtSetName")->setText(QString::fromUtf8(name));
  }

  // Static because gtest makes a new fixture object for each test, while the grids are shared by
  // the whole suite.
  static std::unique_ptr<quaro::test::TempDir> root_;
};

std::unique_ptr<quaro::test::TempDir> CalibrateDialogTest::root_;

// Follows one calibration from the disabled button through the table and Save to the editor's next
// own save. The store is read at each stage, so the test tells apart what is only shown and what
// is written.
TEST_F(CalibrateDialogTest, TheTableIsShownFirstAndSaveAddsTheSetTheEditorThenShows) {
  ASSERT_TRUE(Open());
  EXPECT_FALSE(Button("CmdCalibrate").isEnabled()) << "off without a calibration";
  CalibrationAccess access = MapAccess();
  editor_->SetCalibration(access);
  ASSERT_TRUE(Button("CmdCalibrate").isEnabled());
  // Taken before the dialog opens, to prove later that running the calibration alone doesn't touch
  // the file.
  const std::string before = quaro::test::ReadFile(Store());
  // Of the fixture's classes, 41 has fewer than 100 cells.
  std::vector<Expected> expected;
  for (const Expected& row : ReadExpected(root_->path() / "grids" / "expected.csv"))
    if (row.value != "41") expected.push_back(row);
  // Four rows are left without 41, and both the table and the saved set must have exactly these.
  ASSERT_EQ(expected.size(), 4u);

  RunCalibrate([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Calibrate a Coefficient Set");
    EXPECT_EQ(quaro::test::UnnamedControls(dialog), std::vector<std::string>{});
    EXPECT_EQ(dialog.findChild<QComboBox*>("cboLandCover")->currentText(), "landcover");
    EXPECT_EQ(dialog.findChild<QComboBox*>("cboImpervious")->currentText(), "impervious");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("cmdLandCoverFile")->isHidden()) << "no file picker beside a map";
    EXPECT_EQ(dialog.findChild<QSpinBox*>("spnMinCells")->value(), 100);
    auto* from = dialog.findChild<QComboBox*>("cboFromSet");
    // The blank entry plus the store's three sets. An ASSERT that fails in here leaves only this
    // lambda, after which RunCalibrate closes the dialog and the test goes on.
    ASSERT_EQ(from->count(), 4);
    EXPECT_EQ(from->itemText(0), "");
    EXPECT_EQ(from->itemText(2), "Five");
    Name(dialog, "Measured");
    Click(dialog, "cmdCalibrate");

    const QTableWidget& table = *dialog.findChild<QTableWidget*>("grdCalibration");
    ASSERT_EQ(table.rowCount(), 4);
    std::vector<std::string> header;
    for (int c = 0; c < table.columnCount(); ++c) header.push_back(table.horizontalHeaderItem(c)->text().toStdString());
    EXPECT_EQ(header, (std::vector<std::string>{"Value", "ClassName", "Cells", "Mean", "P25", "P75", "Taken from"}));
    for (int r = 0; r < 4; ++r) {
      // The table must list the classes in the order of expected.csv, as rows are matched by
      // position.
      const Expected& want = expected[static_cast<std::size_t>(r)];
      EXPECT_EQ(CellText(table, r, 0), want.value);
      EXPECT_EQ(CellText(table, r, 2), want.cells) << want.value;
      EXPECT_EQ(CellText(table, r, 3), want.mean) << want.value;
      EXPECT_EQ(CellText(table, r, 4), want.p25) << want.value;
      EXPECT_EQ(CellText(table, r, 5), want.p75) << want.value;
      // No set was picked in cboFromSet, so no class names a source. The cell must exist and be
      // empty.
      EXPECT_EQ(CellText(table, r, 6), "") << want.value;
    }
    EXPECT_EQ(CellText(table, 0, 1), "Open Water") << "the grid's attribute table names the class";
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_NE(dialog.findChild<QLabel*>("lblNotices")->text().indexOf("Class 41"), -1);
    EXPECT_EQ(quaro::test::ReadFile(Store()), before) << "nothing is saved before Save";
    Click(dialog, "cmdSave");
    EXPECT_FALSE(dialog.isVisible());
  });

  EXPECT_EQ(SetList().count(), 4);
  EXPECT_EQ(SetList().currentText(), "Measured");
  // Positions count from 0, so 3 is the new set at the end of four.
  EXPECT_EQ(editor_->ShownSetPosition(), 3);
  EXPECT_EQ(editor_->Grid().Text(1, LCGrid::kValueCol), "11");
  std::vector<std::string> lines = ClassLines(ReadStore(Store()), "Measured");
  ASSERT_EQ(lines.size(), 4u);
  // High the 75th percentile, Medium the mean, Low the 25th.
  for (std::size_t i = 0; i < 4; ++i) {
    const Expected& want = expected[i];
    // The saved line runs value, name, high, medium, low, while expected.csv runs value, cells,
    // mean, p25, p75. The fields are therefore matched by meaning: high with p75, medium with
    // mean, low with p25.
    std::stringstream fields(lines[i]);
    std::string value, name, high, medium, low;
    std::getline(fields, value, ',');
    std::getline(fields, name, ',');
    std::getline(fields, high, ',');
    std::getline(fields, medium, ',');
    std::getline(fields, low, ',');
    EXPECT_EQ(value, want.value);
    // Compared as numbers, because the store and the csv may write the same figure differently, as
    // 45 and 45.0.
    EXPECT_DOUBLE_EQ(std::stod(high), std::stod(want.p75)) << lines[i];
    EXPECT_DOUBLE_EQ(std::stod(medium), std::stod(want.mean)) << lines[i];
    EXPECT_DOUBLE_EQ(std::stod(low), std::stod(want.p25)) << lines[i];
  }

  // The editor's next save doesn't take the calibration's save for another
  // program's, nor drops the new set.
  prompts_.Clear();
  // Row 1, column 2 is the name of class 11 in the new set, so this edits the set that the dialog
  // saved.
  MakeCurrent(1, 2);
  Type("Lake");
  Press(Qt::Key_Return);
  QTest::mouseClick(&Button("cmdApply"), Qt::LeftButton);
  EXPECT_EQ(prompts_.MessageTexts(), std::vector<std::string>{});
  clsISModelProperties saved = ReadStore(Store());
  EXPECT_EQ(saved.ISLCDefs().Count(), 4);
  // "11,Lake," is eight characters long; the comma at the end makes sure the name is exactly Lake.
  EXPECT_EQ(ClassLines(saved, "Measured").front().substr(0, 8), "11,Lake,");
}

TEST_F(CalibrateDialogTest, CancelAfterTheTableAddsNothing) {
  ASSERT_TRUE(Open());
  editor_->SetCalibration(MapAccess());
  const std::string before = quaro::test::ReadFile(Store());
  RunCalibrate([&](QDialog& dialog) {
    Name(dialog, "Measured");
    Click(dialog, "cmdCalibrate");
    // Makes sure there was a result to throw away, otherwise Cancel would prove nothing.
    EXPECT_GT(dialog.findChild<QTableWidget*>("grdCalibration")->rowCount(), 0);
    Click(dialog, "cmdCancel");
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_EQ(SetList().count(), 3);
  EXPECT_EQ(quaro::test::ReadFile(Store()), before);
  EXPECT_EQ(prompts_.MessageTexts(), std::vector<std::string>{});
}

// The dialog on its own, over the editor's document and store session.
class CalibrateDialogAloneTest : public CalibrateDialogTest {
 protected:
  // The base SetUp comes first, since the session loads the store file that Store() names.
  // `before_` is read last and is what ExpectNothingAdded compares the file with.
  void SetUp() override {
    CalibrateDialogTest::SetUp();
    session_ = std::make_unique<StoreSession>(Store());
    ASSERT_TRUE(session_->Load(document_));
    before_ = quaro::test::ReadFile(Store());
  }
  // The dialog gets the fixture's document, session and prompts, so a test can look at them
  // directly. The tests declare `access` before the dialog, which keeps it alive for as long as
  // the dialog. The callback only records the names it is given.
  std::unique_ptr<frmCalibrate> Dialog(const CalibrationAccess& access) {
    return std::make_unique<frmCalibrate>(access, document_, *session_, prompts_,
                                          [this](const std::string& name) { added_.push_back(name); });
  }
  // Looks at every place where a set could have been left behind: the dialog's pending result, its
  // table, the callback, the document in memory and the file on disk.
  void ExpectNothingAdded(const frmCalibrate& dialog) {
    EXPECT_FALSE(dialog.HasSetToSave());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("cmdSave")->isEnabled());
    EXPECT_EQ(dialog.findChild<QTableWidget*>("grdCalibration")->rowCount(), 0);
    EXPECT_EQ(added_, std::vector<std::string>{});
    // Three is the number of sets loaded in SetUp.
    EXPECT_EQ(document_.ISLCDefs().Count(), 3);
    EXPECT_EQ(quaro::test::ReadFile(Store()), before_);
  }

  clsISModelProperties document_;
  std::unique_ptr<StoreSession> session_;
  std::string before_;
  // Names passed to the dialog's callback, in the order of the calls.
  std::vector<std::string> added_;
};

TEST_F(CalibrateDialogAloneTest, RefusalsAreShownAndLeaveTheStoreAsItWas) {
  struct Case {
    const char* what;
    const char* landCover;
    const char* impervious;
    const char* name;
    // Each of these has to occur somewhere in the message; the rest of its wording is left open.
    std::vector<std::string> words;
  };
  // The first three cases fail on the grids and the last two on the name. A name of two spaces
  // counts as none, and "Five" is already in the store.
  const Case cases[] = {
      {"misaligned", "lc.tif", "imp_half_cell.tif", "New", {"not on one lattice", "0.5 cell east-west"}},
      {"float grid", "lc.tif", "imp_float.tif", "New", {"floating-point", "Float32"}},
      {"out of range", "lc_for_range.tif", "imp_127.tif", "New", {"3 cells outside 0-100", "(value 127)"}},
      {"name in use", "lc.tif", "imp.tif", "Five", {"Coefficient Set name must be unique. Please reenter."}},
      {"no name", "lc.tif", "imp.tif", "  ", {"Enter a name for the new coefficient set."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one box, so those of the case before have to go.
    prompts_.Clear();
    CalibrationAccess access = MapAccess(Grid(c.landCover), Grid(c.impervious));
    std::unique_ptr<frmCalibrate> dialog = Dialog(access);
    dialog->findChild<QLineEdit*>("txtSetName")->setText(QString::fromUtf8(c.name));
    EXPECT_FALSE(dialog->RunCalibration());
    ASSERT_EQ(prompts_.Messages().size(), 1u) << prompts_.Describe();
    const ui::ShownMessage shown = prompts_.Messages().front();
    for (const std::string& word : c.words) EXPECT_NE(shown.text.find(word), std::string::npos) << shown.text;
    EXPECT_EQ(shown.title, "Calibration Unsuccessful");
    EXPECT_EQ(shown.style, 16) << "an error: OK and the critical icon";
    // Called directly, past the disabled button, to show that SaveSet itself refuses when there is
    // no result.
    EXPECT_FALSE(dialog->SaveSet());
    ExpectNothingAdded(*dialog);
  }
}

TEST_F(CalibrateDialogAloneTest, CancelInTheProgressNoticeStopsThePassAndAddsNothing) {
  // The callback below is made before the dialog exists, so it reaches the dialog through this
  // pointer. It is set before RunCalibration, which is when the callback runs.
  frmCalibrate* shown = nullptr;
  bool noticeSeen = false;
  CalibrationAccess access = MapAccess();
  // Wraps the real calibration: it looks for the notice, asks it to cancel, then starts the pass
  // with the same request and progress. The cancel thus comes from within the run, as a user's
  // would.
  access.calibrate = [&](const host::CalibrationRequest& request, const host::Progress& progress) {
    auto* notice = shown->findChild<viewers::frmISProcessing*>();
    noticeSeen = notice != nullptr && notice->isVisible();
    if (notice) notice->RequestCancel();  // as a click on its Cancel does
    return host::gdal::CalibrateCoefficients(request, progress);
  };
  std::unique_ptr<frmCalibrate> dialog = Dialog(access);
  shown = dialog.get();
  dialog->findChild<QLineEdit*>("txtSetName")->setText("Measured");
  EXPECT_FALSE(dialog->RunCalibration());
  EXPECT_TRUE(noticeSeen) << "the progress notice is shown while the pass works";
  // Looked up among the dialog's children, so a notice that was merely hidden would fail here.
  EXPECT_EQ(dialog->findChild<viewers::frmISProcessing*>(), nullptr) << "and gone after it";
  EXPECT_EQ(prompts_.MessageTexts(), std::vector<std::string>{}) << "a cancel asked for is not an error";
  ExpectNothingAdded(*dialog);
}

TEST_F(CalibrateDialogAloneTest, WithoutAMapTheGridsArePickedAsFiles) {
  // The empty function stands for having no map. The file buttons then show and the lists start
  // empty.
  CalibrationAccess access{{}, host::gdal::CalibrateCoefficients};
  std::unique_ptr<frmCalibrate> dialog = Dialog(access);
  auto* pickLandCover = dialog->findChild<QPushButton*>("cmdLandCoverFile");
  ASSERT_FALSE(pickLandCover->isHidden());
  EXPECT_EQ(dialog->findChild<QComboBox*>("cboLandCover")->count(), 0);
  // The two answers are used up in the order of the clicks, land cover first. The second has a
  // space at each end, and the list must show the path without them.
  prompts_.OpenWith(Grid("lc.tif")).OpenWith(" " + Grid("imp_int16_offset.tif") + " ");
  QTest::mouseClick(pickLandCover, Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QPushButton*>("cmdImperviousFile"), Qt::LeftButton);
  EXPECT_EQ(dialog->findChild<QComboBox*>("cboImpervious")->currentText().toStdString(), Grid("imp_int16_offset.tif"));
  dialog->findChild<QLineEdit*>("txtSetName")->setText("Offset");
  // With a minimum of 1 even a class of a single cell is kept, so all rows of the csv are
  // expected, unlike with the default of 100.
  dialog->findChild<QSpinBox*>("spnMinCells")->setValue(1);
  ASSERT_TRUE(dialog->RunCalibration()) << prompts_.Describe();
  std::vector<Expected> expected = ReadExpected(root_->path() / "grids" / "expected_offset.csv");
  const QTableWidget& table = *dialog->findChild<QTableWidget*>("grdCalibration");
  ASSERT_EQ(table.rowCount(), static_cast<int>(expected.size()));
  for (int r = 0; r < table.rowCount(); ++r) {
    EXPECT_EQ(CellText(table, r, 2), expected[static_cast<std::size_t>(r)].cells);
    EXPECT_EQ(CellText(table, r, 3), expected[static_cast<std::size_t>(r)].mean);
  }
  // A choice changed after the run drops its table: Save would not save what the choices say.
  dialog->findChild<QSpinBox*>("spnMinCells")->setValue(2);
  EXPECT_FALSE(dialog->HasSetToSave());
  EXPECT_FALSE(dialog->SaveSet());
  EXPECT_EQ(quaro::test::ReadFile(Store()), before_);
}

}  // namespace
}  // namespace quaro::coefficients::forms::test
