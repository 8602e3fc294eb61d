#pragma once

// The six commands of the menu, one class told apart by its subtype.

#include <string>

#include "extension/live_objects.h"
#include "host/application.h"
#include "host/commands.h"
#include "host/component.h"

namespace quaro::ext {

class clsExtension;

// Caption of a subtype (1 to 6), or the empty text.
std::string CommandCaption(int subType);

inline constexpr const char* kSpatialAnalystRequired = "Spatial Analyst Extension required to run Quarolin.";

class clsCommands final : public host::IComponent, public host::ICommand, public host::ICommandSubType {
 public:
  int GetCount() override;
  void SetSubType(int subType) override;

  bool Enabled() override;
  bool Checked() override;
  std::string Name() override;
  std::string Caption() override;
  std::string Tooltip() override;
  std::string Message() override;
  std::string HelpFile() override;
  int HelpContextID() override;
  int Bitmap() override;
  std::string Category() override;
  void OnCreate(host::IApplication* hook) override;
  void OnClick() override;

 private:
  void Click();
  clsExtension& OwnExtension() const;
  void OpenWindow(clsExtension& extension);

  int subType_ = 0;
  host::IApplication* application_ = nullptr;
  // Found through the host at creation; may be missing for good.
  host::IExtension* extension_ = nullptr;
  LiveObject alive_;
};

}  // namespace quaro::ext
