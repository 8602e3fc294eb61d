#include "coefficients/xml_node_text.h"

#include <sstream>

namespace quaro::coefficients {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(std::string text) {
  std::size_t first = 0;
  while (first < text.size() && IsXmlSpace(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsXmlSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The text of an element is that of all its descendant text nodes.
void CollectText(pugi::xml_node node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out += child.value();
    } else if (child.type() == pugi::node_element) {
      CollectText(child, out);
    }
  }
}

}  // namespace

std::string GetNodeText(pugi::xml_node node, const char* childName) {
  if (!node) return {};
  try {
    pugi::xpath_node found = node.select_node(childName);
    if (found.attribute()) return Trim(found.attribute().value());
    if (!found.node()) return {};
    std::string text;
    CollectText(found.node(), text);
    return Trim(std::move(text));
  } catch (const std::exception&) {
    return {};
  }
}

void AddAttribute(pugi::xml_node element, const char* name, const std::string& value) {
  element.append_attribute(name).set_value(value.c_str());
}

pugi::xml_node AddTextElement(pugi::xml_node parent, const char* name, const std::string& value) {
  pugi::xml_node element = AppendElement(parent, name);
  if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
  return element;
}

pugi::xml_node AppendElement(pugi::xml_node parent, const char* name) {
  if (!parent) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  pugi::xml_node element = parent.append_child(name);
  if (!element) throw Error(errc::kInternal, kErrorSource, std::string("Cannot create the element ") + name);
  return element;
}

std::string SerializeElement(pugi::xml_node element) {
  std::ostringstream out;
  element.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace quaro::coefficients
