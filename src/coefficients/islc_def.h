#pragma once

// One coefficient set of the store's document (its "ISLCDef" element): a name and its classes.

#include <pugixml.hpp>

#include <string>

#include "coefficients/lc_classes.h"

namespace quaro::coefficients {

// One coefficient set: a name and its classes.
class clsISLCDef {
 public:
  const std::string& LCType() const { return name_; }
  void SetLCType(std::string value) { name_ = std::move(value); }
  clsLCClasses& LCClasses() { return classes_; }
  const clsLCClasses& LCClasses() const { return classes_; }
  void SetLCClasses(clsLCClasses value) { classes_ = std::move(value); }

  static const char* NodeName() { return "ISLCDef"; }
  std::string XML() const;
  void SetXML(const std::string& strNewValue);
  pugi::xml_node CreateNode(pugi::xml_node parent) const;
  void LoadNode(pugi::xml_node node);
  static std::string GetNodeText(pugi::xml_node node, const char* childName);

 private:
  std::string name_;
  clsLCClasses classes_;
};

}  // namespace quaro::coefficients
