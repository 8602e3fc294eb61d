#pragma once

// The class list of one coefficient set (its "LCClasses" element).

#include <pugixml.hpp>

#include <string>

#include "coefficients/lc_class.h"
#include "coefficients/ordered_collection.h"

namespace quaro::coefficients {

// The classes of one coefficient set, in the order of the file and the grid.
class clsLCClasses : public OrderedCollection<clsLCClass> {
 public:
  static const char* NodeName() { return "LCClasses"; }
  std::string XML() const;
  void SetXML(const std::string& strNewValue);
  pugi::xml_node CreateNode(pugi::xml_node parent) const;
  // Replaces the members by those read; on an error the old ones stay.
  void LoadNode(pugi::xml_node node);
};

}  // namespace quaro::coefficients
