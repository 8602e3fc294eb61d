#pragma once

// The coefficient-set store: one XML file, `etc/isprops.xml` in the
// installation folder. Callers build the store path themselves (installation
// folder + kStoreRelativePath) and pass it in.

#include <cstdint>
#include <filesystem>

#include "coefficients/model_properties.h"
#include "coefficients/store_stamp.h"

namespace quaro::ui {
class IListControl;
}

namespace quaro::coefficients {

inline constexpr const char* kStoreRelativePath = "etc/isprops.xml";

std::filesystem::path StorePath(const std::filesystem::path& installationFolder);

// Fills `props` from the XML file at `path`, read as UTF-8, else as
// Windows-1252 (a UTF-16 file by its byte-order mark). A missing or
// malformed file returns false without a report; a file whose content
// can't be read as sets (a class without ID, a coefficient that is no
// number, elements nested deeper than kMostXmlLevels) is reported and
// returns false. In both cases `props` (and
// `stamp`) are left as they were. `stamp`, when given, receives the stamp
// of the bytes that were read.
bool GetISModelProperties(clsISModelProperties& props, const std::filesystem::path& path,
                          StoreStamp* stamp = nullptr);

// Replaces the store with the laid-out XML of `props`, in UTF-8, whatever
// the file holds now. A failure (also a read-only store, or a name that is
// not UTF-8 or holds a control character) is reported and returns false;
// the previous store is then untouched.
bool PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath);

enum class StoreSave {
  Saved,
  Failed,    // reported; the store is untouched
  Changed,   // the store is no longer what was read: untouched, nothing reported
  Reloaded,  // (StoreSession only) as Changed, and the document now holds the store's content
};

// The save of a document read from the store: writes only while the store
// is still the one `readStamp` describes, and then makes `readStamp` the
// stamp of what it wrote.
StoreSave PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath,
                               StoreStamp& readStamp);

// The line of `file` on which the reader found the set at `setPosition`
// (classPosition 0) or that set's class at `classPosition`, both counted
// from 1; 0 when it can't tell.
int StoreLineOf(const std::filesystem::path& file, std::int32_t setPosition, std::int32_t classPosition);

// Clears the list and adds every set's name in order; selects nothing.
void LoadLCTypeCombobox(ui::IListControl& list, const clsISModelProperties& props);

}  // namespace quaro::coefficients
