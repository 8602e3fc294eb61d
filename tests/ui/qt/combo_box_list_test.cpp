/*
 * Checks the list interface laid over a real QComboBox, comparing its results with the signals the
 * combo itself sends. The adapter works on a combo it does not own, so the last test destroys the
 * combo first.
 */
#include "ui/qt/combo_box_list.h"

#include <gtest/gtest.h>

#include <memory>

#include "util/error.h"

namespace quaro::ui {
namespace {

TEST(ComboBoxListTest, FillingSelectsNothingAndRaisesNoSelectionChange) {
  QComboBox combo;
  ComboBoxList list(combo);
  std::vector<int> heard;
  // Connected before filling, because a plain QComboBox makes the first item added to an empty box
  // current and signals it.
  QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int index) { heard.push_back(index); });
  list.AddItem("sheds", 3);
  list.AddItem("parcels");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(list.ItemText(0), "sheds");
  EXPECT_EQ(list.ItemData(0), 3);
  EXPECT_EQ(list.ItemData(1), 0);

  list.SetSelectedIndex(0);
  list.SetSelectedIndex(0);
  list.SetSelectedIndex(1);
  EXPECT_EQ(heard, (std::vector<int>{0, 1}));
  list.AddItem("roads", 7);
  EXPECT_EQ(list.SelectedIndex(), 1) << "adding keeps the selection";

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SelectedIndex(), -1);
  // Still two: going from index 1 to -1 in Clear sent no signal.
  EXPECT_EQ(heard.size(), 2u);
}

TEST(ComboBoxListTest, BadIndexesAndAGoneComboRaise) {
  auto combo = std::make_unique<QComboBox>();
  ComboBoxList list(*combo);
  list.AddItem("only");
  EXPECT_THROW(list.SetSelectedIndex(1), Error);
  EXPECT_THROW(list.ItemText(1), Error);
  EXPECT_EQ(list.SelectedIndex(), -1);
  // The list outlives its combo here and has to raise an error, not reach into the destroyed
  // widget.
  combo.reset();
  EXPECT_THROW(list.Count(), Error);
}

}  // namespace
}  // namespace quaro::ui
