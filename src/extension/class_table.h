#pragma once

// The ten classes of the library: identifiers, ProgIDs, host interfaces and
// how to make each.

#include <functional>
#include <string_view>
#include <vector>

#include "host/component.h"

namespace quaro::ext {

struct ClassEntry {
  host::ComponentClass info;
  std::function<host::ComponentPtr()> create;
};

const std::vector<ClassEntry>& Classes();

// The class whose identifier (with or without braces) or ProgID is given,
// compared without regard to case; nullptr when there is none.
const ClassEntry* FindClass(std::string_view clsidOrProgId);

host::TypeLibrary LibraryInfo();

}  // namespace quaro::ext
