/*
 * Reads and writes the list of sets in order and looks sets up by name. Names may repeat: Find
 * stops at the first match, while ClassesOfSetsNamed joins the classes of all matches.
 */
#include "coefficients/islc_defs.h"

#include "coefficients/xml_node_text.h"

namespace quaro::coefficients {

std::string clsISLCDefs::XML() const { return XmlOf(*this); }
void clsISLCDefs::SetXML(const std::string& strNewValue) { LoadXmlInto(*this, strNewValue); }

pugi::xml_node clsISLCDefs::CreateNode(pugi::xml_node parent) const {
  pugi::xml_node element = AppendElement(parent, NodeName());
  for (const clsISLCDef& member : *this) member.CreateNode(element);
  return element;
}

void clsISLCDefs::LoadNode(pugi::xml_node node) {
  if (!node) return;
  // A set that fails to load throws before the final move, so the current list survives. An
  // element without ISLCDef children empties the list.
  clsISLCDefs loaded;
  for (pugi::xpath_node found : node.select_nodes(clsISLCDef::NodeName())) {
    clsISLCDef member;
    member.LoadNode(found.node());
    loaded.Add(std::move(member));
  }
  *this = std::move(loaded);
}

clsISLCDef* clsISLCDefs::Find(const std::string& name) {
  for (clsISLCDef& def : *this)
    if (def.LCType() == name) return &def;
  return nullptr;
}

const clsISLCDef* clsISLCDefs::Find(const std::string& name) const {
  // Casting const away is sound because the other overload changes nothing, and the result is
  // const again on return.
  return const_cast<clsISLCDefs*>(this)->Find(name);
}

std::vector<clsLCClass> clsISLCDefs::ClassesOfSetsNamed(const std::string& name) const {
  std::vector<clsLCClass> classes;
  for (const clsISLCDef& def : *this) {
    if (def.LCType() != name) continue;
    for (const clsLCClass& lcClass : def.LCClasses()) classes.push_back(lcClass);
  }
  return classes;
}

}  // namespace quaro::coefficients
