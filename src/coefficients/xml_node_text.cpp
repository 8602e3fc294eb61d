/*
 * Reads, builds and writes pieces of a pugixml tree. Collecting text and checking depth share one
 * walk, NextBelow, which starts at the first child of a top node and stays inside that node's
 * subtree. New elements go through AppendElement, so that a failed append raises an error instead
 * of handing back an empty node.
 */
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

// The next node after `node` in document order below `top`, an empty node
// past the last; `depth` follows the level. A walk this way needs no stack,
// however deep the file nests.
pugi::xml_node NextBelow(pugi::xml_node node, pugi::xml_node top, int& depth) {
  if (node.first_child()) {
    ++depth;
    return node.first_child();
  }
  // Climbs until a level has a next sibling, lowering `depth` once per step. Reaching `top` ends
  // the walk, so the siblings of `top` itself are not visited.
  while (node != top && !node.next_sibling()) {
    node = node.parent();
    --depth;
  }
  return node == top ? pugi::xml_node() : node.next_sibling();
}

// The text of an element is that of all its descendant text nodes.
void CollectText(pugi::xml_node top, std::string& out) {
  int depth = 1;
  for (pugi::xml_node node = top.first_child(); node; node = NextBelow(node, top, depth)) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
  }
}

bool NestsDeeperThan(pugi::xml_node top, int levels) {
  int depth = 1;
  for (pugi::xml_node node = top.first_child(); node; node = NextBelow(node, top, depth)) {
    // Only elements count, so text inside an element at the last allowed level passes. With 256
    // levels, an element at depth 257 is the first to be refused.
    if (depth > levels && node.type() == pugi::node_element) return true;
  }
  return false;
}

}  // namespace

std::string GetNodeText(pugi::xml_node node, const char* childName) {
  if (!node) return {};
  try {
    // pugixml throws for a path it can't parse; the catch below turns that into the empty text.
    pugi::xpath_node found = node.select_node(childName);
    // An attribute result has no node, so it must be looked at before the node test, which would
    // take it for nothing found.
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
  // pugixml reports a refused append as an empty node, on which later calls would silently do
  // nothing.
  if (!element) throw Error(errc::kInternal, kErrorSource, std::string("Cannot create the element ") + name);
  return element;
}

void RefuseDeepNesting(pugi::xml_node top, const std::string& origin) {
  if (NestsDeeperThan(top, kMostXmlLevels)) {
    throw Error(errc::kBadFileFormat, kErrorSource,
                origin + " is not a coefficient store: its elements nest more than " + std::to_string(kMostXmlLevels) +
                    " levels deep");
  }
}

std::string SerializeElement(pugi::xml_node element) {
  std::ostringstream out;
  element.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

}  // namespace quaro::coefficients
