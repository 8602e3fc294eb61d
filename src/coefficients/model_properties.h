#pragma once

// The coefficient-set document as a whole (the store's "ISModelProperties" element).

#include <pugixml.hpp>

#include <string>

#include "coefficients/islc_defs.h"

namespace quaro::coefficients {

// The coefficient-set document: the root of the tree that mirrors the store.
// Each window that works on sets keeps its own copy.
class clsISModelProperties {
 public:
  clsISLCDefs& ISLCDefs() { return defs_; }
  const clsISLCDefs& ISLCDefs() const { return defs_; }
  void SetISLCDefs(clsISLCDefs value) { defs_ = std::move(value); }

  static const char* NodeName() { return "ISModelProperties"; }
  std::string XML() const;
  void SetXML(const std::string& strNewValue);
  pugi::xml_node CreateNode(pugi::xml_node parent) const;
  // The document element's name is not checked; without an ISLCDefs child
  // the sets stay as they are.
  void LoadNode(pugi::xml_node node);

 private:
  clsISLCDefs defs_;
};

}  // namespace quaro::coefficients
