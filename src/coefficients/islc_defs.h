#pragma once

// The coefficient sets of the store's document (its "ISLCDefs" element).

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "coefficients/islc_def.h"
#include "coefficients/ordered_collection.h"

namespace quaro::coefficients {

// All coefficient sets, in the order of the store and of the set lists.
class clsISLCDefs : public OrderedCollection<clsISLCDef> {
 public:
  static const char* NodeName() { return "ISLCDefs"; }
  std::string XML() const;
  void SetXML(const std::string& strNewValue);
  pugi::xml_node CreateNode(pugi::xml_node parent) const;
  // Replaces the members by those read; on an error the old ones stay.
  void LoadNode(pugi::xml_node node);

  // The first set whose name is exactly `name`, or nullptr.
  clsISLCDef* Find(const std::string& name);
  const clsISLCDef* Find(const std::string& name) const;
  // The classes a run on `name` uses: those of every set of that name, set
  // after set in store order.
  std::vector<clsLCClass> ClassesOfSetsNamed(const std::string& name) const;
};

}  // namespace quaro::coefficients
