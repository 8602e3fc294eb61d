/*
 * Writes one coefficient set as an XML element, its name followed by its class list, and reads it
 * back.
 */
#include "coefficients/islc_def.h"

#include "coefficients/xml_node_text.h"

namespace quaro::coefficients {

std::string clsISLCDef::XML() const { return XmlOf(*this); }
void clsISLCDef::SetXML(const std::string& strNewValue) { LoadXmlInto(*this, strNewValue); }

pugi::xml_node clsISLCDef::CreateNode(pugi::xml_node parent) const {
  pugi::xml_node element = AppendElement(parent, NodeName());
  AddTextElement(element, "LCType", name_);
  classes_.CreateNode(element);
  return element;
}

void clsISLCDef::LoadNode(pugi::xml_node node) {
  if (!node) return;
  // Built aside so that an error in the classes leaves this set unchanged. Without an LCClasses
  // child the set ends up with no classes.
  clsISLCDef loaded;
  loaded.name_ = GetNodeText(node, "LCType");
  loaded.classes_.LoadNode(node.select_node(clsLCClasses::NodeName()).node());
  *this = std::move(loaded);
}

std::string clsISLCDef::GetNodeText(pugi::xml_node node, const char* childName) {
  // The qualified name is needed: a bare call would find this member and recurse without end.
  return coefficients::GetNodeText(node, childName);
}

}  // namespace quaro::coefficients
