/*
 * Reads a store file into the coefficient document, writes the document back as laid-out XML, and
 * finds the text line on which a set or class stands. Loading goes from bytes to text to an XML
 * tree and then into the document; saving checks the names, lays out the text and replaces the
 * file. A stamp links the two: a load hands out the stamp of what it read, and the stamped save
 * writes only while the file still matches it. Loading, saving and filling the list run inside
 * Reporting, which is given the result to return on failure.
 */
#include "coefficients/coefficient_store.h"

#include <algorithm>
#include <string>

#include "coefficients/replace_file.h"
#include "coefficients/set_rules.h"
#include "coefficients/store_layout.h"
#include "coefficients/text_encoding.h"
#include "coefficients/xml_node_text.h"
#include "errors/trap.h"
#include "ui/list_control.h"

namespace quaro::coefficients {
namespace {
constexpr const char* kModule = "basUtil";

// Only the first two bytes decide, FF FE or FE FF; a shorter file counts as having no mark.
bool HasUtf16Mark(const std::string& bytes) {
  return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

// The reader's text of a store file: a UTF-16 file stays as it is for the
// parser to convert, anything else becomes UTF-8.
std::string ReaderText(const std::string& bytes) { return HasUtf16Mark(bytes) ? bytes : TextFileToUtf8(bytes); }

// Unmarked bytes are UTF-8 by the time they reach pugixml, so the encoding is named outright and
// the XML declaration can't change it. load_buffer copies the text, so the document outlives the
// local string.
bool Parse(const std::string& bytes, pugi::xml_document& document) {
  std::string text = ReaderText(bytes);
  pugi::xml_encoding encoding = HasUtf16Mark(bytes) ? pugi::encoding_auto : pugi::encoding_utf8;
  return document.load_buffer(text.data(), text.size(), pugi::parse_default, encoding);
}

// The store must read back with any XML reader: valid UTF-8, and no
// character that XML 1.0 forbids.
void CheckNames(const clsISModelProperties& props) {
  std::int32_t setPosition = 0;
  for (const clsISLCDef& def : props.ISLCDefs()) {
    ++setPosition;
    bool utf8 = IsValidUtf8(def.LCType()) && std::all_of(def.LCClasses().begin(), def.LCClasses().end(),
                                                         [](const clsLCClass& c) { return IsValidUtf8(c.LCName()); });
    // Looked for only when all names of the set are valid UTF-8; an empty result together with
    // utf8 false selects the other message.
    std::optional<std::int32_t> control = utf8 ? FirstNameWithControlCharacter(def) : std::nullopt;
    if (utf8 && !control) continue;
    std::string where = "coefficient set " + std::to_string(setPosition);
    // Position 0 means that no class is to blame and only the set is named; set 2 with position 3
    // reads "coefficient set 2, class 3".
    if (control && *control > 0) where += ", class " + std::to_string(*control);
    throw Error(errc::kInvalidProcedureCall, kErrorSource,
                "Invalid procedure call or argument (a name in " + where +
                    (utf8 ? " holds a control character" : " is not UTF-8 text") + ", which the store can't carry)");
  }
}

std::string StoreText(const clsISModelProperties& props) {
  CheckNames(props);
  return LayOutStore(props.XML());
}

}  // namespace

std::filesystem::path StorePath(const std::filesystem::path& installationFolder) {
  return installationFolder / kStoreRelativePath;
}

bool GetISModelProperties(clsISModelProperties& props, const std::filesystem::path& path, StoreStamp* stamp) {
  return Reporting({"GetISModelProperties", kModule}, false, [&] {
    std::optional<StampedBytes> read = ReadStampedBytes(path);
    if (!read) return false;
    pugi::xml_document document;
    if (!Parse(read->bytes, document)) return false;
    // Must come before LoadNode, so that a tree nested too deep is refused while `props` is still
    // untouched.
    RefuseDeepNesting(document, "The file '" + path.string() + "'");
    props.LoadNode(document.document_element());
    // Set last: a LoadNode that throws leaves the caller's stamp describing the earlier read.
    if (stamp) *stamp = read->stamp;
    return true;
  });
}

bool PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath) {
  return Reporting({"PutISModelProperties", kModule}, false, [&] {
    ReplaceFileContent(storePath, StoreText(props));
    return true;
  });
}

StoreSave PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath,
                               StoreStamp& readStamp) {
  return Reporting({"PutISModelProperties", kModule}, StoreSave::Failed, [&] {
    // Kept in a variable because the same text is written and then hashed for the new stamp.
    std::string text = StoreText(props);
    std::optional<FileVersion> written = ReplaceFileContent(
        storePath, text, [&](const std::filesystem::path& target) { return CurrentStoreStamp(target) == readStamp; });
    if (!written) return StoreSave::Changed;
    // Built from the written file's version and our own text instead of a fresh read, so that a
    // later write by someone else isn't taken for ours.
    readStamp = StoreStamp{true, written->size, written->modifiedNs, ContentHash(text)};
    return StoreSave::Saved;
  });
}

int StoreLineOf(const std::filesystem::path& file, std::int32_t setPosition, std::int32_t classPosition) {
  std::optional<StampedBytes> read = ReadStampedBytes(file);
  // The parser's offsets count bytes of its UTF-8 text, so they would not fit the bytes of a
  // UTF-16 file.
  if (!read || HasUtf16Mark(read->bytes)) return 0;
  std::string text = TextFileToUtf8(read->bytes);
  pugi::xml_document document;
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return 0;
  // The same steps as the reader's: first ISLCDefs, every ISLCDef, first LCClasses, every LCClass.
  auto nth = [](pugi::xml_node parent, const char* name, std::int32_t position) {
    if (!parent) return pugi::xml_node();
    pugi::xpath_node_set found = parent.select_nodes(name);
    return position >= 1 && static_cast<std::size_t>(position) <= found.size()
               ? found[static_cast<std::size_t>(position - 1)].node()
               : pugi::xml_node();
  };
  pugi::xml_node node = nth(document.document_element().child("ISLCDefs"), "ISLCDef", setPosition);
  if (node && classPosition > 0) node = nth(node.child("LCClasses"), "LCClass", classPosition);
  std::ptrdiff_t offset = node ? node.offset_debug() : -1;
  if (offset < 0 || static_cast<std::size_t>(offset) > text.size()) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

void LoadLCTypeCombobox(ui::IListControl& list, const clsISModelProperties& props) {
  Reporting({"LoadLCTypeCombobox", kModule}, [&] {
    list.Clear();
    for (const clsISLCDef& def : props.ISLCDefs()) list.AddItem(def.LCType(), 0);
  });
}

}  // namespace quaro::coefficients
