/*
 * Wraps the list of sets in the document's root element and passes loading on to that list.
 */
#include "coefficients/model_properties.h"

#include "coefficients/xml_node_text.h"

namespace quaro::coefficients {

std::string clsISModelProperties::XML() const { return XmlOf(*this); }
void clsISModelProperties::SetXML(const std::string& strNewValue) { LoadXmlInto(*this, strNewValue); }

pugi::xml_node clsISModelProperties::CreateNode(pugi::xml_node parent) const {
  pugi::xml_node element = AppendElement(parent, NodeName());
  defs_.CreateNode(element);
  return element;
}

void clsISModelProperties::LoadNode(pugi::xml_node node) {
  if (!node) return;
  // A missing child arrives as a null node, which the list ignores. No local copy is needed, as
  // the list replaces itself only after a full read.
  defs_.LoadNode(node.select_node(clsISLCDefs::NodeName()).node());
}

}  // namespace quaro::coefficients
