#pragma once

// A pugixml document as the style files are written: two blanks a level, no
// declaration but the document's own, UTF-8.

#include <pugixml.hpp>

#include <string>

namespace quaro::host::gdal {

inline std::string XmlDocumentText(const pugi::xml_document& document) {
  struct Collect final : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  } collect;
  document.save(collect, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return std::move(collect.text);
}

}  // namespace quaro::host::gdal
