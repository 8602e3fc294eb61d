// A layer renamed in the table of contents while the analysis dialog is
// open: the map tells every listener, and the dialog lists the new name
// with the layer still chosen.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>

#include "command_bars.h"
#include "desktop_host.h"
#include "sample_files.h"
#include "table_of_contents.h"

namespace quaro::test {
namespace {

constexpr double kX0 = 500000;
constexpr double kY0 = 4500000;

QWidget& TopLevel(const char* objectName) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == objectName && widget->isVisible()) return *widget;
  throw std::runtime_error(std::string("no visible window ") + objectName);
}

QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  return items;
}

TEST(DesktopLayerRename, ANameEditedInTheTableOfContentsReachesTheOpenDialogWhoseChoiceFollows) {
  DesktopHost host;
  desktop::MainWindow& window = host.Window();
  WriteSquares(host.Dir() / "units.shp", {{kX0, kY0, 100, 5}, {kX0 + 100, kY0, 100, 18}});
  WriteSquares(host.Dir() / "parcels.shp", {{kX0, kY0, 50, 1}});
  WriteRaster(host.Dir() / "landcover.tif", kX0, kY0 + 100, 20, 11, false);
  window.AddLayerFiles({QString::fromStdString((host.Dir() / "landcover.tif").string()),
                        QString::fromStdString((host.Dir() / "units.shp").string()),
                        QString::fromStdString((host.Dir() / "parcels.shp").string())});
  window.show();
  window.Bars().FindCommand("Run Quarolin...")->trigger();
  QWidget& dialog = TopLevel("frmISParams");
  auto& analysis = *dialog.findChild<QComboBox*>("cboAnalysisTheme");
  auto& field = *dialog.findChild<QComboBox*>("cboAnalysisUnit");
  analysis.setCurrentText("units");
  field.setCurrentText("NAME");

  // As the user types the name into the row of "units" (position 1).
  QTreeWidgetItem* row = window.Contents().topLevelItem(1);
  ASSERT_EQ(row->text(0), "units");
  row->setText(0, "Watersheds 2020");
  EXPECT_EQ(host.Application().Map().Layer(1)->Name(), "Watersheds 2020");
  EXPECT_EQ(window.Contents().topLevelItem(1)->text(0), "Watersheds 2020");
  EXPECT_EQ(Items(analysis), (QStringList{"parcels", "Watersheds 2020"}));
  EXPECT_EQ(analysis.currentText(), "Watersheds 2020");
  EXPECT_EQ(field.currentText(), "NAME");

  // A member of a group layer is renamed through the map too.
  window.Contents().SetCurrentLayer(*host.Application().Map().Layer(0));
  ASSERT_TRUE(window.GroupCurrentLayer());
  QTreeWidgetItem* member = window.Contents().topLevelItem(0)->child(0);
  ASSERT_EQ(member->text(0), "parcels");
  member->setText(0, "Parcels (grouped)");
  const host::GroupLayerPtr group = host::AsGroupLayer(host.Application().Map().Layer(0));
  ASSERT_TRUE(group);
  ASSERT_EQ(group->Count(), 1);
  EXPECT_EQ(group->Layer(0)->Name(), "Parcels (grouped)");
  dialog.close();
}

}  // namespace
}  // namespace quaro::test
