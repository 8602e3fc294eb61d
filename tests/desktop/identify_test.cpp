// Identify: a click on a unit lists all its fields with their values as
// OGR reads them; on a run's result the fields carry what the run's ".met"
// says they mean; the tool in the map view opens the window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

#include "desktop_host.h"
#include "identify_window.h"
#include "map_canvas.h"
#include "ogr_reading.h"
#include "sample_result.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

// Field name (the item's tooltip) -> the row's value and description.
struct ShownField {
  QString value;
  QString description;
};
// Keyed by the tooltip of the field column, not by its text, since the tooltip is the bare field
// name. Only top-level rows are read. Two rows with the same tooltip would leave one entry, the
// later row's, so a count of 1 in the tests shows that a field is there, not that it is listed
// once.
std::map<QString, ShownField> ShownFields(const desktop::IdentifyWindow& window) {
  std::map<QString, ShownField> fields;
  QTreeWidget& tree = window.Results();
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree.topLevelItem(i);
    fields[item->toolTip(desktop::IdentifyWindow::kFieldColumn)] = {item->text(desktop::IdentifyWindow::kValueColumn),
                                                                   item->text(desktop::IdentifyWindow::kDescriptionColumn)};
  }
  return fields;
}

const fs::path kSheds = SourceDir() / "data" / "sample" / "sheds.shp";

TEST(Identify, AClickOnAShedListsEveryFieldAsOgrReadsIt) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  ASSERT_TRUE(window.AddLayerFile(Text(kSheds)));
  // Shapefile ids start at 0, so the sample must keep at least 42 sheds for the last one to exist.
  for (const std::int64_t fid : {0, 17, 41}) {
    const OgrFeature expected = ReadOgrFeature(kSheds, fid);
    ASSERT_EQ(window.IdentifyAt(expected.inside, 1.0), 1u) << fid;
    // Stops here if no window came up, because the next line dereferences it.
    ASSERT_NE(window.Identified(), nullptr);
    const auto shown = ShownFields(*window.Identified());
    for (const auto& [name, value] : expected.fields) {
      ASSERT_EQ(shown.count(name), 1u) << name.toStdString();
      // Both sides are trimmed, so padding in the table or in OGR's text doesn't count as a
      // difference.
      EXPECT_EQ(shown.at(name).value.trimmed(), value.trimmed()) << name.toStdString();
      EXPECT_EQ(shown.at(name).description, "") << "no .met beside the sample";
    }
    EXPECT_EQ(shown.at("FID").value, QString::number(fid));
  }
  // Outside every shed: nothing, and the window says so.
  const host::Envelope extent = OgrExtent(kSheds);
  // 5000 map units past the upper right corner of the extent, so no shed can hold the point. The
  // window still holds the rows of shed 41 from the loop, and this click has to empty it.
  EXPECT_EQ(window.IdentifyAt(QPointF(extent.xmax + 5000, extent.ymax + 5000), 1.0), 0u);
  EXPECT_EQ(window.Identified()->Results().topLevelItemCount(), 0);
}

TEST(Identify, OnTheResultItsFieldsCarryTheDefinitionsOfTheRunsMetadataReport) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  const fs::path result = MakeSampleResult(host.Dir() / "run");
  // Without the report there would be nothing to take descriptions from, so its absence stops the
  // test before the field checks.
  ASSERT_TRUE(fs::exists(fs::path(result).replace_extension(".met")));
  ASSERT_TRUE(window.AddLayerFile(Text(kSheds)));
  ASSERT_TRUE(window.AddLayerFile(Text(result)));  // on top
  const OgrFeature expected = ReadOgrFeature(result, 5);
  ASSERT_EQ(window.IdentifyAt(expected.inside, 1.0), 1u);
  const auto shown = ShownFields(*window.Identified());
  for (const char* name : {"SHED_ID", "TotHects", "TotISHec", "pctIS", "Complete"}) {
    ASSERT_EQ(shown.count(name), 1u) << name;
    // Numeric fields are compared as numbers, because the window and OGR may write the same number
    // with different digits. The others are compared as text.
    if (expected.numbers.count(name) != 0) {
      EXPECT_NEAR(shown.at(name).value.toDouble(), expected.numbers.at(name), 1e-9) << name;
    } else {
      EXPECT_EQ(shown.at(name).value, expected.fields.at(name).trimmed()) << name;
    }
  }
  EXPECT_EQ(shown.at("SHED_ID").description, "Analysis field");
  EXPECT_EQ(shown.at("pctIS").description,
            "Percentage impervious surface area as calculated by the QUARO within polygon defined by the analysis field");
  EXPECT_EQ(shown.at("TotHects").description, "Total Area within polygon defined by the analysis field");
  EXPECT_TRUE(window.Identified()->findChild<QLabel*>("lblIdentifyLayer")->text().contains("sheds_is"));
}

TEST(Identify, TheToolInTheMapOpensTheWindowOnTheClickedUnit) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  // The click position is worked out from the view, so the canvas needs its final size and the
  // layer before ToScreen is called.
  window.resize(900, 600);
  window.show();
  ASSERT_TRUE(window.AddLayerFile(Text(kSheds)));
  QApplication::processEvents();
  // The tool has to be chosen before the click, or the canvas would handle the mouse with whatever
  // tool was active.
  window.findChild<QAction*>("actionIdentify")->trigger();
  const OgrFeature expected = ReadOgrFeature(kSheds, 20);
  // The map point is rounded to a whole pixel, so the shed must be large enough on the screen for
  // the rounded point to stay inside it.
  const QPoint at = window.Canvas().View().ToScreen(expected.inside).toPoint();
  QTest::mouseClick(&window.Canvas(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_NE(window.Identified(), nullptr);
  EXPECT_TRUE(window.Identified()->isVisible());
  EXPECT_EQ(ShownFields(*window.Identified()).at("SHED_ID").value, expected.fields.at("SHED_ID").trimmed());
}

}  // namespace
}  // namespace quaro::test
