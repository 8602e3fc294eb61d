#include "coefficients/store_location.h"

#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>

#include "coefficients/coefficient_store.h"
#include "coefficients/replace_file.h"
#include "coefficients/store_lock.h"
#include "coefficients/store_stamp.h"
#include "util/error.h"

namespace quaro::coefficients {

namespace fs = std::filesystem;

namespace {

// XDG_DATA_HOME counts only as an absolute path; a home that does not
// exist (the /nonexistent of system users) is no place for a copy.
fs::path UserDataFolder(const EnvironmentValue& environment) {
  const fs::path data = environment("XDG_DATA_HOME");
  if (data.is_absolute()) return data / "quaro";
  const fs::path home = environment("HOME");
  std::error_code error;
  if (home.is_absolute() && fs::is_directory(home, error)) return home / ".local" / "share" / "quaro";
  return {};
}

// All of it, or an error: a copy cut short would become the user's store.
std::string ReadWhole(const fs::path& file) {
  std::optional<StampedBytes> read = ReadStampedBytes(file);
  if (!read) throw Error(errc::kFileNotFound, kErrorSource, "File not found: " + file.string());
  return std::move(read->bytes);
}

}  // namespace

std::string ProcessEnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

StoreLocation::StoreLocation(const Installation& installation, const EnvironmentValue& environment)
    : default_(StorePath(installation.folder)), shared_(installation.kind == InstallationKind::Shared) {
  if (shared_) {
    const fs::path folder = UserDataFolder(environment);
    if (!folder.empty()) user_ = folder / "isprops.xml";
  }
}

fs::path StoreLocation::ReadPath() const {
  std::error_code error;
  if (!user_.empty() && fs::exists(user_, error)) return user_;
  return default_;
}

fs::path StoreLocation::PathForChange() const {
  if (!shared_) return default_;
  if (user_.empty()) throw Error(errc::kPermissionDenied, kErrorSource, kNoUserFolderMessage);
  std::error_code error;
  if (fs::exists(user_, error)) return user_;
  fs::create_directories(user_.parent_path(), error);
  if (error) {
    throw Error(errc::kPathFileAccess, kErrorSource,
                "Path/File access error: the folder " + user_.parent_path().string() +
                    " for your copy of the coefficient sets could not be made (" + error.message() + ")");
  }
  // Under the copy's lock: a change another program is making in a copy it
  // has just made must not be copied over.
  StoreLock lock(user_);
  if (fs::exists(user_, error)) return user_;
  // The copy is the user's own file, writable whatever the default's mode.
  ReplaceFileContent(user_, ReadWhole(default_));
  return user_;
}

}  // namespace quaro::coefficients
