/*
 * Writes the classes of one set as sibling elements in list order and rebuilds the list from them.
 */
#include "coefficients/lc_classes.h"

#include "coefficients/xml_node_text.h"

namespace quaro::coefficients {

std::string clsLCClasses::XML() const { return XmlOf(*this); }
void clsLCClasses::SetXML(const std::string& strNewValue) { LoadXmlInto(*this, strNewValue); }

pugi::xml_node clsLCClasses::CreateNode(pugi::xml_node parent) const {
  pugi::xml_node element = AppendElement(parent, NodeName());
  for (const clsLCClass& member : *this) member.CreateNode(element);
  return element;
}

void clsLCClasses::LoadNode(pugi::xml_node node) {
  if (!node) return;
  // One unreadable class throws out of the loop before the move, so the old list stays whole. A
  // null node also keeps it, but an element without classes empties it.
  clsLCClasses loaded;
  for (pugi::xpath_node found : node.select_nodes(clsLCClass::NodeName())) {
    clsLCClass member;
    member.LoadNode(found.node());
    loaded.Add(std::move(member));
  }
  *this = std::move(loaded);
}

}  // namespace quaro::coefficients
