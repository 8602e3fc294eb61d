#pragma once

// The menu "Quarolin Tools" with the six commands, and the toolbar that
// carries it as its one item.

#include <string>

#include "extension/live_objects.h"
#include "host/commands.h"
#include "host/component.h"

namespace quaro::ext {

class clsMenuDef final : public host::IComponent, public host::IMenuDef, public host::IRootLevelMenu {
 public:
  std::string Name() override;
  std::string Caption() override;
  int ItemCount() override;
  // pos 0 to 5; any other pos leaves itemDef as it was.
  void GetItemInfo(int pos, host::ItemDef& itemDef) override;

 private:
  LiveObject alive_;
};

class clsToolbar final : public host::IComponent, public host::IToolBarDef {
 public:
  std::string Name() override;
  std::string Caption() override;
  int ItemCount() override;
  // pos 0 only; any other pos leaves itemDef as it was.
  void GetItemInfo(int pos, host::ItemDef& itemDef) override;

 private:
  LiveObject alive_;
};

}  // namespace quaro::ext
