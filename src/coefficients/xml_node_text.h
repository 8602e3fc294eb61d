#pragma once

// Small pieces shared by the document classes: reading a trimmed text by a
// relative path, writing attributes and text elements, and turning an
// object into its element's text and back.

#include <pugixml.hpp>

#include <string>

#include "util/error.h"

namespace quaro::coefficients {

// The text of the first node that the relative path names below `node`
// (a child element, or an attribute for "@name"), without leading and
// trailing white space; the empty text when there is none.
std::string GetNodeText(pugi::xml_node node, const char* childName);

// A store needs six levels of elements; a reader refuses more than this
// many, long before a stack would run out on them.
inline constexpr int kMostXmlLevels = 256;

// Raises quaro::Error (invalid file format) when the elements below `top`
// (a document: its document element is the first level) nest deeper than
// kMostXmlLevels. `origin` begins the message: "The file '…'".
void RefuseDeepNesting(pugi::xml_node top, const std::string& origin);

void AddAttribute(pugi::xml_node element, const char* name, const std::string& value);

// An empty value gives an element without content (written in short form).
pugi::xml_node AddTextElement(pugi::xml_node parent, const char* name, const std::string& value);

// Appends an element named `name` as the last child of `parent` (which may
// be a document: the element is then its document element).
pugi::xml_node AppendElement(pugi::xml_node parent, const char* name);

// The element and its descendants, no declaration, no white space between tags.
std::string SerializeElement(pugi::xml_node element);

// XML get: the object's element built in a fresh document.
template <class Object>
std::string XmlOf(const Object& object) {
  pugi::xml_document document;
  return SerializeElement(object.CreateNode(document));
}

// XML set: a text that does not parse leaves the object as it was; an error
// inside LoadNode goes to the caller.
template <class Object>
void LoadXmlInto(Object& object, const std::string& strNewValue) {
  pugi::xml_document document;
  if (!document.load_string(strNewValue.c_str())) return;
  RefuseDeepNesting(document, "The text");
  object.LoadNode(document.document_element());
}

}  // namespace quaro::coefficients
