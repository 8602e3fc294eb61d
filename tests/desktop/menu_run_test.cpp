// A whole analysis as a user runs it in the desktop: the sample layers
// added, "Run Quarolin..." chosen from the extension's menu, the dialog
// filled in through its named controls, the run, the styled result on top
// of the map (the unit outside the grid in the "No data" grey), a unit
// identified and the result's attribute table, and its parameter report in
// the viewer from the same menu.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>

#include <filesystem>

#include "attribute_table_model.h"
#include "attribute_table_window.h"
#include "command_bars.h"
#include "desktop_host.h"
#include "identify_window.h"
#include "host/layer.h"
#include "map_canvas.h"
#include "ogr_reading.h"
#include "support/fixtures.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// An installation folder of its own, so that the run's work folders are
// the test's: the built library with its settings and help.
fs::path MakeInstallation(const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(InstallDir() / "libquaro_ext.so", folder / "libquaro_ext.so");
  for (const char* sub : {"etc", "help"}) fs::copy(InstallDir() / sub, folder / sub, fs::copy_options::recursive);
  return folder / "libquaro_ext.so";
}

// Answers every message box the run shows with its default button, and
// keeps what they said.
class MessageBoxCloser {
 public:
  MessageBoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible()) continue;
        texts_ << box->windowTitle() + ": " + box->text();
        QAbstractButton* button = box->defaultButton();
        if (!button) button = box->escapeButton();
        if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
        if (button) button->click();
      }
    });
    timer_.start(20);
  }
  const QStringList& Texts() const { return texts_; }

 private:
  QTimer timer_;
  QStringList texts_;
};

QWidget& TopLevel(const char* objectName) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == objectName && widget->isVisible()) return *widget;
  }
  throw std::runtime_error(std::string("no visible window ") + objectName);
}

template <class Widget>
Widget& Child(const QWidget& form, const char* name) {
  auto* widget = form.findChild<Widget*>(name);
  if (!widget) throw std::runtime_error(std::string("no control ") + name);
  return *widget;
}

void Choose(QComboBox& combo, const char* text) {
  const int index = combo.findText(text);
  ASSERT_GE(index, 0) << text << " in " << combo.objectName().toStdString();
  combo.setCurrentIndex(index);
}

QAction& MenuItem(desktop::MainWindow& window, const QString& text) {
  if (QAction* action = window.Bars().FindCommand(text)) return *action;
  throw std::runtime_error("no menu item " + text.toStdString());
}

fs::path Screenshots() {
  const fs::path folder = fs::path(QUARO_BINARY_DIR) / "screenshots";
  fs::create_directories(folder);
  return folder;
}

QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

TEST(MenuRun, AnAnalysisFromTheQuarolinMenuEndsStyledOnTopOfTheMapAndItsReportShows) {
  TempDir root;
  const fs::path install = root / "install";
  DesktopHost host(MakeInstallation(install));
  desktop::MainWindow& window = host.Window();
  window.resize(1100, 720);
  window.show();
  const fs::path sample = SourceDir() / "data" / "sample";
  window.AddLayerFiles({Text(sample / "landcov.tif"), Text(sample / "newdev.shp"), Text(sample / "sheds.shp")});
  auto& map = host.Application().Map();
  ASSERT_EQ(map.LayerCount(), 3);
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(Text(Screenshots() / "desktop.png")));

  MessageBoxCloser boxes;
  MenuItem(window, "Run Quarolin...").trigger();
  QWidget& dialog = TopLevel("frmISParams");
  Choose(Child<QComboBox>(dialog, "cboAnalysisTheme"), "sheds");
  Choose(Child<QComboBox>(dialog, "cboAnalysisUnit"), "SHED_ID");
  Choose(Child<QComboBox>(dialog, "cboLCTheme"), "landcov");
  Choose(Child<QComboBox>(dialog, "cboLCUnits"), "Meters");
  Choose(Child<QComboBox>(dialog, "cboLCType"), "NLCD 2001-2019");
  QTest::mouseClick(&Child<QRadioButton>(dialog, "optPopDensity_1"), Qt::LeftButton);
  EXPECT_TRUE(Child<QRadioButton>(dialog, "optPopDensity_1").isChecked());
  Child<QPushButton>(dialog, "cmdDSAdd").click();
  Child<QPushButton>(dialog, "cmdDSAdd").click();
  Choose(Child<QComboBox>(dialog, "cboDSTheme_0"), "newdev");
  Choose(Child<QComboBox>(dialog, "cboDSToClass_0"), "Developed Medium Intensity");
  Child<QCheckBox>(dialog, "chkDSApply_1").setChecked(false);
  // Typed, then left with the tab key, which accepts the text.
  auto& output = Child<QLineEdit>(dialog, "txtOutputTheme");
  const fs::path results = root / "results";
  fs::create_directories(results);
  output.setText(Text(results / "sheds_is"));
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&output, &leave);
  EXPECT_EQ(output.text(), Text(results / "sheds_is.shp"));
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(Text(Screenshots() / "analysis_dialog.png")));

  Child<QPushButton>(dialog, "cmdISRun").click();
  QApplication::processEvents();
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(widget->objectName() == "frmErrorLog" && widget->isVisible()) << boxes.Texts().join('\n').toStdString();
  }

  ASSERT_EQ(map.LayerCount(), 4) << boxes.Texts().join('\n').toStdString();
  // The sample's one unit beyond the grid is reported, not hidden.
  EXPECT_EQ(boxes.Texts().filter("NODATA Cells!").size(), 1) << boxes.Texts().join('\n').toStdString();
  const auto result = host::AsFeatureLayer(map.Layer(0));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Name(), "sheds_is");
  ASSERT_TRUE(result->Renderer().has_value());
  EXPECT_EQ(result->Renderer()->breaks.size(), 3u);
  // The table of contents shows it on top with its legend: the field, the
  // three classes, and "No data" for unit 41, which lies wholly outside the
  // grid and so has no pctIS.
  QTreeWidgetItem* top = window.Contents().topLevelItem(0);
  EXPECT_EQ(top->text(0), "sheds_is");
  QStringList legend;
  for (int i = 0; i < top->childCount(); ++i) legend << top->child(i)->text(0);
  EXPECT_EQ(legend, (QStringList{"pctIS", "< 10%", "10% - 25%", "> 25%", "No data"}));
  auto& analysis = Child<QComboBox>(dialog, "cboAnalysisTheme");
  EXPECT_EQ(analysis.currentText(), "sheds") << "the list keeps the user's layer";
  EXPECT_TRUE(analysis.findText("sheds_is") >= 0);
  EXPECT_TRUE(fs::is_empty(install / "temp")) << "temp keeps files after the run";
  EXPECT_TRUE(fs::exists(results / "sheds_is.prm"));

  dialog.close();
  window.Contents().SetCurrentLayer(*result);
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().save(Text(Screenshots() / "result_map.png")));

  // Close up on the unit without a value and its neighbours along the
  // grid's east edge.
  auto units = result->FeatureClass();
  const int pctIS = units->FindField("pctIS");
  ASSERT_GE(pctIS, 0);
  std::vector<host::Envelope> nullUnits;
  for (auto cursor = units->Search(); const host::Row* row = cursor->Next();)
    if (host::IsNull(row->Get(pctIS))) nullUnits.push_back(row->Shape().GetEnvelope());
  ASSERT_EQ(nullUnits.size(), 1u);
  const host::Envelope unit = nullUnits.front();
  const double margin = 1.5 * (unit.xmax - unit.xmin);
  window.Canvas().ZoomTo({unit.xmin - 3 * margin, unit.ymin - margin, unit.xmax + margin, unit.ymax + margin});
  QApplication::processEvents();
  const QImage closeUp = window.Canvas().RenderImage();
  int grey = 0;
  for (int y = 0; y < closeUp.height(); ++y)
    for (int x = 0; x < closeUp.width(); ++x) grey += closeUp.pixelColor(x, y).rgb() == QColor(200, 200, 200).rgb();
  EXPECT_GT(grey, 5000) << "the unit outside the grid in the No data grey";
  EXPECT_TRUE(window.grab().save(Text(Screenshots() / "result_null_unit.png")));

  // Reading the result in the desktop: a unit identified, its fields with
  // what the run's metadata report says they mean; the attribute table
  // sorted by pctIS, its three highest units selected, and the map zoomed
  // to them.
  window.Canvas().ZoomToFullExtent();
  QApplication::processEvents();
  std::int64_t highest = -1;
  double highestValue = -1;
  for (auto cursor = units->Search(); const host::Row* row = cursor->Next();) {
    if (!host::IsNull(row->Get(pctIS)) && host::ValueToDouble(row->Get(pctIS)) > highestValue) {
      highestValue = host::ValueToDouble(row->Get(pctIS));
      highest = row->Oid();
    }
  }
  const OgrFeature clicked = ReadOgrFeature(results / "sheds_is.shp", highest);
  window.findChild<QAction*>("actionIdentify")->trigger();
  QTest::mouseClick(&window.Canvas(), Qt::LeftButton, Qt::NoModifier,
                    window.Canvas().View().ToScreen(clicked.inside).toPoint());
  ASSERT_NE(window.Identified(), nullptr);
  desktop::IdentifyWindow& identified = *window.Identified();
  QStringList pctISRow;
  for (int i = 0; i < identified.Results().topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = identified.Results().topLevelItem(i);
    if (item->text(0) == "pctIS") pctISRow << item->text(1) << item->text(2);
  }
  ASSERT_EQ(pctISRow.size(), 2);
  EXPECT_NEAR(pctISRow[0].toDouble(), clicked.numbers.at("pctIS"), 1e-9);
  EXPECT_TRUE(pctISRow[1].startsWith("Percentage impervious surface area")) << pctISRow[1].toStdString();
  identified.resize(760, 360);
  QApplication::processEvents();
  EXPECT_TRUE(identified.grab().save(Text(Screenshots() / "identify.png")));
  identified.close();

  desktop::AttributeTableWindow* table = window.OpenAttributeTable(result);
  ASSERT_NE(table, nullptr);
  const int pctISColumn = [&] {
    for (int c = 0; c < table->Model().columnCount(); ++c)
      if (table->Model().FieldAt(c).name == "pctIS") return c;
    return -1;
  }();
  ASSERT_GE(pctISColumn, 0);
  table->View().sortByColumn(pctISColumn, Qt::DescendingOrder);
  EXPECT_EQ(table->Model().OidAt(0), highest);
  QItemSelection highestRows;
  highestRows.select(table->Model().index(0, 0), table->Model().index(2, table->Model().columnCount() - 1));
  table->View().selectionModel()->select(highestRows, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(result->SelectionCount(), 3);
  table->findChild<QPushButton*>("cmdZoomToSelected")->click();
  table->resize(760, 420);
  QApplication::processEvents();
  EXPECT_TRUE(table->grab().save(Text(Screenshots() / "attribute_table.png")));
  EXPECT_TRUE(window.grab().save(Text(Screenshots() / "attribute_table_map.png")));
  table->close();

  MenuItem(window, "View QUARO Parameters for a Layer...").trigger();
  QApplication::processEvents();
  QWidget& viewer = TopLevel("frmISTParams");
  auto& layers = Child<QComboBox>(viewer, "cboSelLayers");
  EXPECT_EQ(layers.currentText(), "sheds_is");
  const QString report = QString::fromStdString(ReadFile(results / "sheds_is.prm"));
  EXPECT_EQ(Child<QPlainTextEdit>(viewer, "txtTParams").toPlainText(), QString(report).replace("\r\n", "\n"));
  EXPECT_TRUE(report.contains("within newdev layer to Developed Medium Intensity")) << report.toStdString();
  viewer.close();
}

}  // namespace
}  // namespace quaro::test
