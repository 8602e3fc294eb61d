// The desktop's own windows from the keyboard: every menu item, button and
// control label has a mnemonic of its own, Tab goes in reading order,
// Escape closes a window and Enter presses its default button.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "attribute_table_window.h"
#include "desktop_host.h"
#include "extension_loader.h"
#include "extensions_dialog.h"
#include "identify_window.h"
#include "layer_properties.h"
#include "layer_properties_dialog.h"
#include "ogr_reading.h"
#include "select_by_attributes_dialog.h"
#include "support/fixtures.h"
#include "support/keyboard_checks.h"

namespace quaro::test {
namespace {

const std::filesystem::path kSheds = SourceDir() / "data" / "sample" / "sheds.shp";

class KeyboardTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(host_.Window().AddLayerFile(QString::fromStdString(kSheds.string())));
    layer_ = host::AsFeatureLayer(host_.Application().Map().Layer(0));
  }
  // A window of the desktop, shown, with the focus on its first control.
  struct Case {
    const char* name;
    std::function<QWidget*(KeyboardTest&)> open;
  };
  static QWidget* Shown(QWidget* window) {
    window->show();
    QApplication::processEvents();
    return window;
  }

  DesktopHost host_;
  host::FeatureLayerPtr layer_;
  std::vector<std::unique_ptr<QWidget>> owned_;
};

const KeyboardTest::Case kWindows[] = {
    {"extensions dialog",
     [](KeyboardTest& t) {
       t.owned_.push_back(std::make_unique<desktop::ExtensionsDialog>(desktop::LoadedExtensions(t.host_.Application())));
       return KeyboardTest::Shown(t.owned_.back().get());
     }},
    {"select by attributes",
     [](KeyboardTest& t) {
       t.owned_.push_back(std::make_unique<desktop::SelectByAttributesDialog>(*t.layer_));
       return KeyboardTest::Shown(t.owned_.back().get());
     }},
    {"identify",
     [](KeyboardTest& t) {
       t.host_.Window().IdentifyAt(ReadOgrFeature(kSheds, 3).inside, 1.0);
       return KeyboardTest::Shown(t.host_.Window().Identified());
     }},
    {"attribute table", [](KeyboardTest& t) { return KeyboardTest::Shown(t.host_.Window().OpenAttributeTable(t.layer_)); }},
    {"layer properties",
     [](KeyboardTest& t) {
       t.owned_.push_back(std::make_unique<desktop::LayerPropertiesDialog>(desktop::DescribeLayer(*t.layer_), nullptr));
       return KeyboardTest::Shown(t.owned_.back().get());
     }},
};

TEST_F(KeyboardTest, EveryMenuItemButtonAndLabelOfTheMainWindowHasAMnemonicOfItsOwn) {
  host_.Window().show();
  QApplication::processEvents();
  EXPECT_EQ(MnemonicProblems(host_.Window()).join('\n').toStdString(), "");
}

TEST_F(KeyboardTest, EachWindowHasMnemonicsAndTabsInReadingOrder) {
  for (const Case& window : kWindows) {
    QWidget* shown = window.open(*this);
    ASSERT_NE(shown, nullptr) << window.name;
    EXPECT_EQ(MnemonicProblems(*shown).join('\n').toStdString(), "") << window.name;
    EXPECT_EQ(TabOrderProblems(*shown).join('\n').toStdString(), "") << window.name;
  }
}

TEST_F(KeyboardTest, EscapeClosesEachWindow) {
  for (const Case& window : kWindows) {
    QWidget* shown = window.open(*this);
    ASSERT_TRUE(shown->isVisible()) << window.name;
    QTest::keyClick(&quaro::test::FirstControl(*shown), Qt::Key_Escape);
    EXPECT_FALSE(shown->isVisible()) << window.name;
  }
  // The main window is no dialog: Escape leaves it open.
  host_.Window().show();
  QTest::keyClick(&host_.Window(), Qt::Key_Escape);
  EXPECT_TRUE(host_.Window().isVisible());
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButton) {
  // Windows whose default button closes them.
  for (const char* name : {"extensions dialog", "identify", "layer properties"}) {
    const auto found = std::find_if(std::begin(kWindows), std::end(kWindows), [&](const Case& c) { return std::string(c.name) == name; });
    QWidget* shown = found->open(*this);
    QTest::keyClick(&quaro::test::FirstControl(*shown), Qt::Key_Return);
    EXPECT_FALSE(shown->isVisible()) << name;
  }
  // Select by attributes: Enter in the value box selects, as OK does.
  desktop::SelectByAttributesDialog dialog(*layer_);
  Shown(&dialog);
  auto* field = dialog.findChild<QComboBox*>("cboField");
  field->setCurrentIndex(field->findText("SHED_ID"));
  auto* value = dialog.findChild<QLineEdit*>("txtValue");
  QTest::keyClicks(value, ReadOgrFeature(kSheds, 12).fields.at("SHED_ID").trimmed());
  QTest::keyClick(value, Qt::Key_Enter);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(layer_->SelectedOids(), std::vector<std::int64_t>{12});
  // The attribute table has no default button: Enter presses the one that has the focus.
  QWidget* table = Shown(host_.Window().OpenAttributeTable(layer_));
  auto* clear = table->findChild<QPushButton*>("cmdClearSelection");
  clear->setFocus();  // as Tab leaves it
  QTest::keyClick(clear, Qt::Key_Return);
  EXPECT_EQ(layer_->SelectionCount(), 0);
  EXPECT_TRUE(table->isVisible());
}

}  // namespace
}  // namespace quaro::test
