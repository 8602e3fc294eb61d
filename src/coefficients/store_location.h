#pragma once

// Which store file a user reads and which one a change goes to. A private
// installation (a build tree, a folder named on the command line) keeps its
// sets in its own etc/isprops.xml. A shared one is read only for its users:
// each reads their own copy ($XDG_DATA_HOME/quaro/isprops.xml, else
// ~/.local/share/quaro/isprops.xml) once there is one, and the
// installation's default until then; the first change makes the copy.

#include <filesystem>
#include <functional>
#include <string>

#include "util/installation_layout.h"

namespace quaro::coefficients {

// The value of an environment variable, empty when unset.
using EnvironmentValue = std::function<std::string(const char* name)>;
std::string ProcessEnvironmentValue(const char* name);

inline constexpr const char* kNoUserFolderMessage =
    "The coefficient sets can't be changed: there is no home folder to keep your copy of them in. Set "
    "XDG_DATA_HOME or HOME to a folder of your own; the installation's sets stay as they are.";

class StoreLocation {
 public:
  explicit StoreLocation(const Installation& installation,
                         const EnvironmentValue& environment = ProcessEnvironmentValue);

  // The installation's etc/isprops.xml.
  const std::filesystem::path& Default() const { return default_; }
  // Where this user's copy lies or would lie; empty for a private
  // installation and without a usable home.
  const std::filesystem::path& UserCopy() const { return user_; }

  // The file to read now.
  std::filesystem::path ReadPath() const;
  // The file a change writes: for a shared installation the user's copy,
  // made from the default first when there is none yet (a read-only
  // default is copied all the same), under the copy's lock. Raises
  // quaro::Error with kNoUserFolderMessage when the user has no folder for
  // a copy, or when the copy can't be made.
  std::filesystem::path PathForChange() const;

 private:
  std::filesystem::path default_;
  std::filesystem::path user_;
  bool shared_ = false;
};

}  // namespace quaro::coefficients
