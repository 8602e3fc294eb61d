#pragma once

// The coefficient-set store: one XML file, `etc/isprops.xml` in the
// installation folder. Callers build the store path themselves (installation
// folder + kStoreRelativePath) and pass it in.

#include <filesystem>

#include "coefficients/model_properties.h"

namespace quaro::ui {
class IListControl;
}

namespace quaro::coefficients {

inline constexpr const char* kStoreRelativePath = "etc/isprops.xml";

std::filesystem::path StorePath(const std::filesystem::path& installationFolder);

// Fills `props` from the XML file at `path`. A missing or malformed file
// returns false without a report; a file whose content can't be read as
// sets (a class without ID, a coefficient that is no number) is reported
// and returns false. In both cases `props` is left as it was.
bool GetISModelProperties(clsISModelProperties& props, const std::filesystem::path& path);

// Replaces the store with the laid-out XML of `props`, in UTF-8. A failure
// is reported and returns false; the previous store is then untouched.
bool PutISModelProperties(const clsISModelProperties& props, const std::filesystem::path& storePath);

// Clears the list and adds every set's name in order; selects nothing.
void LoadLCTypeCombobox(ui::IListControl& list, const clsISModelProperties& props);

}  // namespace quaro::coefficients
