#pragma once

// Moving coefficient sets between the document and files: import of a
// comma-separated text file into a new set, export of a set to such a file,
// and merge of every set of another store file. Import and merge write the
// store when they are done.
//
// The text file: one record a line, five fields "Value,ClassName,High,Medium,Low",
// a field holding a comma, a quote or a line break in quotes (RFC 4180); a
// record whose first field is "VALUE" in any case is a header and skipped
// wherever it stands.

#include <filesystem>
#include <functional>
#include <string>

#include "coefficients/model_properties.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::coefficients {

class StoreSession;

// Told the name of every set that import or merge appends, in order, so that
// a set-name list can follow.
using NewSetNameSink = std::function<void(const std::string& name)>;

// Asks for the new set's name (input box "Import"), reads the file (UTF-8,
// else Windows-1252) into a new set and writes the store through `store`.
// Returns true when the set was added and the store written. On a bad
// record (also a class value given twice, a name with a control character)
// the message names the line and the document is unchanged.
bool ImportCoeffsFromFile(ui::Prompts& prompts, clsISModelProperties& document, const std::filesystem::path& path,
                          StoreSession& store, const NewSetNameSink& onNewSet);

// Writes the header and the classes of the first set named exactly
// `setName` (only the header when there is none) to a temporary file that
// then replaces `path`, a class name in quotes where it needs them. A class
// name with a control character is refused with a message before anything
// is written. Returns
// true when the file was written.
bool ExportCoeffsToFile(ui::Prompts& prompts, const clsISModelProperties& document, const std::string& setName,
                        const std::filesystem::path& path);

// Appends every set of the store file at `path`, a name already in the
// document getting "2" appended once, then writes the store through
// `store`. A file whose sets break the store's rules (a class value given
// twice in a set, a name with a control character) is refused with a
// message naming the line. Returns true when the file was read and the
// store written.
bool MergeCoeffsFromFile(ui::Prompts& prompts, clsISModelProperties& document, const std::filesystem::path& path,
                         StoreSession& store, const NewSetNameSink& onNewSet);

// The record line of one class: 2,Class A,90,85.5,80.
std::string CoefficientTextLine(const clsLCClass& lcClass);

}  // namespace quaro::coefficients
