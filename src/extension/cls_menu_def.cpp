/*
 * Describes the menu and its toolbar to the host by position: the toolbar's one item names the
 * menu class, and the menu's items all name the command class, told apart by subtype.
 */
#include "extension/cls_menu_def.h"

#include "extension/class_ids.h"

namespace quaro::ext {
namespace {

constexpr const char* kBarCaption = "Quarolin Tools";
constexpr int kMenuItems = 6;
// "Help..." opens the second group of the menu.
constexpr int kHelpPosition = 4;

}  // namespace

std::string clsMenuDef::Name() { return "QUARO"; }
std::string clsMenuDef::Caption() { return kBarCaption; }
int clsMenuDef::ItemCount() { return kMenuItems; }

void clsMenuDef::GetItemInfo(int pos, host::ItemDef& itemDef) {
  if (pos < 0 || pos >= kMenuItems) return;
  itemDef.id = kCommandsProgId;
  // Positions count from 0 and subtypes from 1: position 4 gives subtype 5, "Help...", which also
  // starts a group.
  itemDef.subType = pos + 1;
  itemDef.group = pos == kHelpPosition;
}

std::string clsToolbar::Name() { return kBarCaption; }
std::string clsToolbar::Caption() { return kBarCaption; }
int clsToolbar::ItemCount() { return 1; }

void clsToolbar::GetItemInfo(int pos, host::ItemDef& itemDef) {
  if (pos != 0) return;
  itemDef.id = kMenuProgId;
  itemDef.subType = 1;
  itemDef.group = false;
}

}  // namespace quaro::ext
