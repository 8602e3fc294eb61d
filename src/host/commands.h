#pragma once

// What a host asks of the command bars an extension contributes: commands
// (with subtypes), menus and toolbars. Items of a menu or toolbar name the
// command or menu by ProgID.

#include <string>

namespace quaro::host {

class IApplication;

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual bool Enabled() = 0;
  virtual bool Checked() = 0;
  virtual std::string Name() = 0;
  virtual std::string Caption() = 0;
  virtual std::string Tooltip() = 0;
  virtual std::string Message() = 0;
  virtual std::string HelpFile() = 0;
  virtual int HelpContextID() = 0;
  virtual int Bitmap() = 0;
  virtual std::string Category() = 0;
  // hook: the host's application object (may be nullptr, which fails).
  virtual void OnCreate(IApplication* hook) = 0;
  virtual void OnClick() = 0;
};

class ICommandSubType {
 public:
  virtual ~ICommandSubType() = default;
  virtual int GetCount() = 0;
  virtual void SetSubType(int subType) = 0;
};

// One entry of a menu or toolbar as the host's item definition receives it.
struct ItemDef {
  std::string id;  // ProgID of the command or menu class
  int subType = 0;
  bool group = false;  // true: the host draws a separator before the item
};

class IMenuDef {
 public:
  virtual ~IMenuDef() = default;
  virtual std::string Name() = 0;
  virtual std::string Caption() = 0;
  virtual int ItemCount() = 0;
  virtual void GetItemInfo(int pos, ItemDef& itemDef) = 0;
};

// Marker: the menu may stand at the top level of the host's menus.
class IRootLevelMenu {
 public:
  virtual ~IRootLevelMenu() = default;
};

class IToolBarDef {
 public:
  virtual ~IToolBarDef() = default;
  virtual std::string Name() = 0;
  virtual std::string Caption() = 0;
  virtual int ItemCount() = 0;
  virtual void GetItemInfo(int pos, ItemDef& itemDef) = 0;
};

}  // namespace quaro::host
