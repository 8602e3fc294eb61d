/*
 * Drives the in-memory list through a run of adds, selections and a clear, then through indexes
 * outside it. What the handler heard is compared with the list's own SelectionChanges, so both
 * records have to agree.
 */
#include "ui/memory_list_control.h"

#include <gtest/gtest.h>

#include "util/error.h"

namespace quaro::ui {
namespace {

TEST(MemoryListControlTest, HandlerFiresOnEachChangeOfSelectionOnly) {
  MemoryListControl list;
  std::vector<std::int32_t> heard;
  list.OnSelectionChanged([&](std::int32_t index) { heard.push_back(index); });
  list.AddItem("sheds", 2);
  list.AddItem("parcels", 0);
  EXPECT_EQ(list.SelectedIndex(), -1) << "adding selects nothing";
  list.SetSelectedIndex(0);
  // Index 0 is selected already, so this call is silent: four calls leave three entries, 0, 1 and
  // -1.
  list.SetSelectedIndex(0);
  list.SetSelectedIndex(1);
  list.SetSelectedIndex(-1);
  EXPECT_EQ(heard, (std::vector<std::int32_t>{0, 1, -1}));
  EXPECT_EQ(list.SelectionChanges(), heard);
  EXPECT_EQ(list.ItemData(0), 2);
  EXPECT_EQ(list.ItemText(1), "parcels");

  list.SetSelectedIndex(1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.SelectedIndex(), -1);
  // The three entries from above plus the 1 selected just before the clear.
  EXPECT_EQ(heard.size(), 4u) << "clearing raises nothing";
}

TEST(MemoryListControlTest, OutOfRangeIndexesRaiseAndChangeNothing) {
  MemoryListControl list;
  list.AddItem("only");
  list.SetSelectedIndex(0);
  EXPECT_THROW(list.SetSelectedIndex(1), Error);
  // -1 is legal and clears the selection, so -2 is the first index that is too low.
  EXPECT_THROW(list.SetSelectedIndex(-2), Error);
  EXPECT_EQ(list.SelectedIndex(), 0);
  EXPECT_THROW(list.ItemText(1), Error);
  EXPECT_THROW(list.ItemData(-1), Error);
  EXPECT_EQ(list.ItemData(0), 0);
}

}  // namespace
}  // namespace quaro::ui
