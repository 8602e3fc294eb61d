// The attribute table: every feature a row, read from the layer only as
// far as the table shows; sorted as OGR's SQL orders the column; its
// selection the map's both ways; "Zoom to Selected" shows the chosen
// features; the table goes with its layer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "attribute_table_model.h"
#include "attribute_table_window.h"
#include "desktop_host.h"
#include "map_canvas.h"
#include "ogr_reading.h"
#include "sample_files.h"
#include "sample_result.h"
#include "support/fixtures.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }
const fs::path kSheds = SourceDir() / "data" / "sample" / "sheds.shp";

int ColumnOf(const desktop::AttributeTableModel& model, const std::string& field) {
  for (int c = 0; c < model.columnCount(); ++c)
    if (model.FieldAt(c).name == field) return c;
  return -1;
}

// Text that is no number, an empty cell included, becomes NaN, so a null can be told from 0.
double Number(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// Holds one desktop window and the layer opened in it. Open loads a file, takes the map's layer 0
// and shows its attribute table; the tests then drive table, map and layer through the window and
// compare with what OGR reads from the same file.
class AttributeTableTest : public ::testing::Test {
 protected:
  desktop::AttributeTableWindow& Open(const fs::path& file) {
    window().resize(900, 600);
    window().show();
    EXPECT_TRUE(window().AddLayerFile(Text(file)));
    layer_ = host::AsFeatureLayer(host_.Application().Map().Layer(0));
    desktop::AttributeTableWindow* table = window().OpenAttributeTable(layer_);
    // A gtest ASSERT cannot be used in a function that returns a value, so a missing table is
    // thrown.
    if (table == nullptr) throw std::runtime_error("no attribute table");
    // Lets pending show and layout events run, so the table has its size before a test asks what
    // it displays.
    QApplication::processEvents();
    return *table;
  }
  desktop::MainWindow& window() { return host_.Window(); }

  DesktopHost host_;
  host::FeatureLayerPtr layer_;
};

TEST_F(AttributeTableTest, EveryFeatureIsARowButOnlyTheRowsShownAreRead) {
  std::vector<Square> squares;
  // A grid of 100 squares to a row, 10 units apart: i = 4321 lands at x 500210 and y 4500430.
  for (int i = 0; i < 5000; ++i) squares.push_back({500000.0 + (i % 100) * 10, 4500000.0 + (i / 100) * 10, 10, i * 0.01});
  const fs::path many = host_.Dir() / "many.shp";
  WriteSquares(many, squares);
  desktop::AttributeTableWindow& table = Open(many);
  desktop::AttributeTableModel& model = table.Model();
  EXPECT_EQ(model.rowCount(), OgrFeatureCount(many));
  // The view asks for the rows it shows: a page or two, not five thousand.
  table.View().viewport()->repaint();
  EXPECT_GT(model.RowsRead(), 0u);
  EXPECT_LE(model.RowsRead(), 256u);
  // Far down the table: only those pages more.
  table.View().scrollTo(model.index(4000, 0));
  table.View().viewport()->repaint();
  // The limit doubles because the count covers both views: at most 256 rows for the first and as
  // many again after the jump to row 4000.
  EXPECT_LE(model.RowsRead(), 512u);
  const int name = ColumnOf(model, "NAME");
  EXPECT_EQ(model.data(model.index(4321, name), Qt::DisplayRole).toString(),
            ReadOgrFeature(many, model.OidAt(4321)).fields.at("NAME"));
}

TEST_F(AttributeTableTest, SortingByAColumnOrdersTheRowsAsOgrsSqlDoes) {
  const fs::path result = MakeSampleResult(host_.Dir() / "run");
  desktop::AttributeTableWindow& table = Open(result);
  desktop::AttributeTableModel& model = table.Model();
  const int pctIS = ColumnOf(model, "pctIS");
  ASSERT_GE(pctIS, 0);
  EXPECT_TRUE(model.headerData(pctIS, Qt::Horizontal, Qt::ToolTipRole).toString().contains("Percentage impervious surface"));
  for (const bool descending : {false, true}) {
    table.View().sortByColumn(pctIS, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    const std::vector<QString> expected = OgrOrderBy(result, "pctIS", descending);
    ASSERT_EQ(static_cast<int>(expected.size()), model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
      const double shown = Number(model.data(model.index(row, pctIS), Qt::DisplayRole).toString());
      const double ogr = Number(expected[static_cast<std::size_t>(row)]);
      // NaN compares unequal to everything, so EXPECT_NEAR would fail on nulls; both sides must be
      // NaN in the same row, which also checks where nulls are sorted.
      if (std::isnan(ogr)) {
        EXPECT_TRUE(std::isnan(shown)) << "row " << row;
      } else {
        EXPECT_NEAR(shown, ogr, 1e-9) << "row " << row;
      }
    }
  }
  // Each row still shows its own feature.
  const int shedId = ColumnOf(model, "SHED_ID");
  // Sorting must move whole features: the SHED_ID shown in the first row, row 20 and the last row
  // has to be that of the feature OidAt names for the row.
  for (const int row : {0, 20, model.rowCount() - 1}) {
    EXPECT_EQ(Number(model.data(model.index(row, shedId), Qt::DisplayRole).toString()),
              ReadOgrFeature(result, model.OidAt(row)).numbers.at("SHED_ID"));
  }
}

TEST_F(AttributeTableTest, TheSelectionIsTheMapsBothWays) {
  desktop::AttributeTableWindow& table = Open(kSheds);
  desktop::AttributeTableModel& model = table.Model();
  // Rows chosen in the table: those features selected on the map.
  QItemSelection rows;
  // Rows 3 to 5 and row 10, over all columns, make four features, hence the 4 in the contents and
  // in the label below.
  rows.select(model.index(3, 0), model.index(5, model.columnCount() - 1));
  rows.select(model.index(10, 0), model.index(10, model.columnCount() - 1));
  table.View().selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
  std::vector<std::int64_t> expected{model.OidAt(3), model.OidAt(4), model.OidAt(5), model.OidAt(10)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(layer_->SelectedOids(), expected);
  EXPECT_EQ(window().Contents().topLevelItem(0)->text(desktop::TableOfContents::kSelectedColumn), "4");
  EXPECT_EQ(table.findChild<QLabel*>("lblSelectedCount")->text(), QString("4 of %1 selected").arg(OgrFeatureCount(kSheds)));

  // A box drawn on the map: the table shows what it selected.
  const OgrFeature feature = ReadOgrFeature(kSheds, 30);
  window().Contents().SetCurrentLayer(*layer_);
  // A box two units wide around a point inside feature 30, so only that feature should be hit.
  window().SelectInBox({feature.inside.x() - 1, feature.inside.y() - 1, feature.inside.x() + 1, feature.inside.y() + 1},
                       Qt::NoModifier);
  ASSERT_EQ(layer_->SelectedOids(), std::vector<std::int64_t>{30});
  const QModelIndexList selected = table.View().selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(model.OidAt(selected.front().row()), 30);

  table.findChild<QPushButton*>("cmdClearSelection")->click();
  EXPECT_EQ(layer_->SelectionCount(), 0);
  EXPECT_TRUE(table.View().selectionModel()->selectedRows().isEmpty());
}

TEST_F(AttributeTableTest, ZoomToSelectedShowsTheChosenFeaturesCloserThanTheWholeLayer) {
  desktop::AttributeTableWindow& table = Open(kSheds);
  layer_->SetSelection({6, 7});
  host::Envelope chosen = ReadOgrFeature(kSheds, 6).box;
  chosen.Expand(ReadOgrFeature(kSheds, 7).box);
  const host::Envelope whole = OgrExtent(kSheds);
  table.findChild<QPushButton*>("cmdZoomToSelected")->click();
  // The view's shape need not match the box's, so it can reach well beyond the box in one
  // direction. For instance, a box of 100 by 50 in a view of 150 by 52 gives ratios 1.5 and 1.04,
  // and only the smaller one has to stay within 1.1.
  const host::Envelope visible = window().Canvas().View().VisibleExtent();
  EXPECT_LE(visible.xmin, chosen.xmin);
  EXPECT_LE(visible.ymin, chosen.ymin);
  EXPECT_GE(visible.xmax, chosen.xmax);
  EXPECT_GE(visible.ymax, chosen.ymax);
  // Fitted to them: in one direction the view is their box and a small margin.
  EXPECT_LE(std::min(visible.Width() / chosen.Width(), visible.Height() / chosen.Height()), 1.1);
  EXPECT_LT(std::min(visible.Width() / whole.Width(), visible.Height() / whole.Height()), 0.5);
}

TEST_F(AttributeTableTest, RemovingTheLayerClosesItsTable) {
  // QPointer turns null by itself when the window is deleted, so it can be checked after the
  // window is gone.
  QPointer<desktop::AttributeTableWindow> table = &Open(kSheds);
  ASSERT_TRUE(table->isVisible());
  window().Contents().SetCurrentLayer(*layer_);
  std::weak_ptr<host::IFeatureLayer> watched = layer_;
  // The fixture's own pointer is given up first, or watched could never expire.
  layer_.reset();
  ASSERT_TRUE(window().RemoveCurrentLayer());
  QApplication::processEvents();
  // An object given to deleteLater waits for a DeferredDelete event, which processEvents does not
  // deliver outside a running event loop, so such events are sent here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(table.isNull());
  EXPECT_TRUE(watched.expired()) << "nothing holds the removed layer";
}

}  // namespace
}  // namespace quaro::test
