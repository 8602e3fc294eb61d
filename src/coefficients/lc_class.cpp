/*
 * Stores one class as an XML element, the ID as an attribute and the name and three coefficients
 * as child elements. LoadNode reads back what CreateNode writes, so a renamed element must change
 * in both.
 */
#include "coefficients/lc_class.h"

#include "coefficients/xml_node_text.h"
#include "util/number_text.h"

namespace quaro::coefficients {

std::string clsLCClass::XML() const { return XmlOf(*this); }
void clsLCClass::SetXML(const std::string& strNewValue) { LoadXmlInto(*this, strNewValue); }

pugi::xml_node clsLCClass::CreateNode(pugi::xml_node parent) const {
  pugi::xml_node element = AppendElement(parent, NodeName());
  AddAttribute(element, "ID", FormatInteger(id_));
  AddTextElement(element, "LCName", name_);
  AddTextElement(element, "LCHigh", FormatSingle(high_));
  AddTextElement(element, "LCMed", FormatSingle(med_));
  AddTextElement(element, "LCLow", FormatSingle(low_));
  return element;
}

void clsLCClass::LoadNode(pugi::xml_node node) {
  if (!node) return;
  // The number conversions can throw, so they fill a local object and no half-read class is left
  // behind.
  clsLCClass loaded;
  // The @ asks for the attribute; the names below are child elements.
  loaded.id_ = TextToInt32(GetNodeText(node, "@ID"));
  loaded.name_ = GetNodeText(node, "LCName");
  loaded.high_ = TextToSingle(GetNodeText(node, "LCHigh"));
  loaded.med_ = TextToSingle(GetNodeText(node, "LCMed"));
  loaded.low_ = TextToSingle(GetNodeText(node, "LCLow"));
  *this = std::move(loaded);
}

std::string clsLCClass::GetNodeText(pugi::xml_node node, const char* childName) {
  return coefficients::GetNodeText(node, childName);
}

}  // namespace quaro::coefficients
