#pragma once

// What `quaro coefficients` does, one function per action. Each returns the
// exit status: 0 done, 1 failed, 2 for a set the store doesn't have, as
// `quaro run --set` (the reason is on the error stream).

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "coefficients/model_properties.h"
#include "coefficients/store_session.h"

namespace quaro::cli {

struct ConsoleStreams {
  std::ostream& out;
  std::ostream& err;
};

// Reads the store for a command that changes nothing (false, and the
// reason on the error stream, when it can't be read).
bool LoadStore(const std::filesystem::path& store, coefficients::clsISModelProperties& props, ConsoleStreams io);

// The store as this command read it, locked until the session ends
// (nothing, and the reason on the error stream, when it can't be read or
// another command keeps it locked too long). A change that a program which
// takes no lock makes in the meantime is never overwritten: the command
// refuses and says so.
std::optional<coefficients::StoreSession> OpenStore(const std::filesystem::path& store,
                                                    coefficients::clsISModelProperties& props, ConsoleStreams io);

// The sets of the store for a message naming an unknown one:
// "'NLCD 2001-2019', 'C-CAP'", or "none".
std::string SetNames(const coefficients::clsISModelProperties& props);

int ListSets(const std::filesystem::path& store, ConsoleStreams io);
int ShowSet(const std::filesystem::path& store, const std::string& name, ConsoleStreams io);
int ExportSet(const std::filesystem::path& store, const std::string& name, const std::filesystem::path& file,
              bool overwrite, ConsoleStreams io);
int ImportSet(const std::filesystem::path& store, const std::filesystem::path& file, const std::string& name,
              ConsoleStreams io);
int MergeSets(const std::filesystem::path& store, const std::filesystem::path& file, ConsoleStreams io);

}  // namespace quaro::cli
