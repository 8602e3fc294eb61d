/*
 * Checks the extension's menu, its toolbar and the texts of its commands without a running host.
 * For each position the menu gives a program id, a subtype and a group flag; the caption comes
 * from a command object set to that subtype, so the drawn menu tests both classes together. The
 * toolbar in turn holds the menu as an item, referring to it by program id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extension/cls_commands.h"
#include "extension/cls_menu_def.h"

namespace quaro::ext {
namespace {

// The menu as a host would draw it: each item's caption, a separator
// before an item of a new group.
std::vector<std::string> DrawnMenu(clsMenuDef& menu) {
  std::vector<std::string> drawn;
  for (int pos = 0; pos < menu.ItemCount(); ++pos) {
    // A fresh item for each position, so that nothing carries over from the one before.
    host::ItemDef item;
    menu.GetItemInfo(pos, item);
    EXPECT_EQ(item.id, "QUARO_EXT.clsCommands");
    if (item.group) drawn.push_back("---");
    clsCommands command;
    command.SetSubType(item.subType);
    drawn.push_back(command.Caption());
  }
  return drawn;
}

TEST(Menu, ListsTheSixCommandsInOrderWithOneSeparatorBeforeHelp) {
  clsMenuDef menu;
  EXPECT_EQ(menu.Name(), "QUARO");
  EXPECT_EQ(menu.Caption(), "Quarolin Tools");
  EXPECT_EQ(DrawnMenu(menu), (std::vector<std::string>{"Run Quarolin...", "View QUARO Parameters for a Layer...",
                                                        "View QUARO Metadata for a Layer...", "Change Coefficients...",
                                                        "---", "Help...", "About QUARO..."}));
}

TEST(Menu, PositionsOutsideTheItemsLeaveTheDefinitionAlone) {
  clsMenuDef menu;
  clsToolbar toolbar;
  // Valid positions run from 0 to 5, so 6 is the first past the end; the preset values show that
  // no field is written.
  for (int pos : {-1, 6, 100}) {
    host::ItemDef item{"untouched", 42, true};
    menu.GetItemInfo(pos, item);
    EXPECT_EQ(item.id, "untouched") << pos;
    EXPECT_EQ(item.subType, 42);
    EXPECT_TRUE(item.group);
  }
  host::ItemDef item{"untouched", 42, true};
  toolbar.GetItemInfo(1, item);
  EXPECT_EQ(item.id, "untouched");
}

TEST(Toolbar, CarriesTheMenuAsItsOneItem) {
  clsToolbar toolbar;
  EXPECT_EQ(toolbar.Name(), "Quarolin Tools");
  EXPECT_EQ(toolbar.Caption(), "Quarolin Tools");
  ASSERT_EQ(toolbar.ItemCount(), 1);
  // The group flag starts true, so the false expected below has to come from GetItemInfo.
  host::ItemDef item{"", 0, true};
  toolbar.GetItemInfo(0, item);
  EXPECT_EQ(item.id, "QUARO_EXT.clsMenuDef");
  EXPECT_EQ(item.subType, 1);
  EXPECT_FALSE(item.group);
}

TEST(CommandTexts, EveryTextOfASubtypeIsItsCaption) {
  clsCommands command;
  EXPECT_EQ(command.GetCount(), 6);
  for (int subType : {0, 1, 4, 6, 7}) {
    command.SetSubType(subType);
    std::string caption = CommandCaption(subType);
    // Subtypes 0 and 7 lie just outside 1 to 6 and must have an empty caption, the others a filled
    // one.
    EXPECT_EQ(subType >= 1 && subType <= 6, !caption.empty()) << subType;
    EXPECT_EQ(command.Name(), caption);
    EXPECT_EQ(command.Caption(), caption);
    EXPECT_EQ(command.Tooltip(), caption);
    EXPECT_EQ(command.Message(), caption);
    EXPECT_EQ(command.HelpFile(), "");
    EXPECT_EQ(command.Category(), "");
    EXPECT_EQ(command.HelpContextID(), 0);
    EXPECT_EQ(command.Bitmap(), 0);
    EXPECT_FALSE(command.Checked());
  }
}

}  // namespace
}  // namespace quaro::ext
