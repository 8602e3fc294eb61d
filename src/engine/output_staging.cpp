#include "engine/output_staging.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingPrefix = ".quaro-partial-";

constexpr const char* kShapefileParts[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx", ".qml"};
constexpr const char* kLayerFiles[] = {".prm", ".met", ".lyr"};

std::string ShapefileStem(const std::string& shpName) { return fs::path(shpName).stem().string(); }

[[noreturn]] void CannotMove(const fs::path& path, const std::error_code& error) {
  throw Error(errc::kPathFileAccess, kErrorSource,
              "The result could not be put in place (" + path.string() + ": " + error.message() + ")");
}

// The process that made a staging folder, from its name; 0 when the name
// isn't one of ours.
pid_t OwnerOf(const std::string& name) {
  if (name.rfind(kStagingPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(std::char_traits<char>::length(kStagingPrefix));
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

bool IsAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

void RemoveStaleStagingFolders(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const pid_t owner = OwnerOf(it->path().filename().string());
    if (owner == 0 || owner == ::getpid() || IsAlive(owner)) continue;
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) fs::remove_all(it->path(), ignored);
  }
}

// Data on disk before the name points at it, so that a crash right after
// the move can't leave an empty file under the result's name.
void FlushToDisk(const fs::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

std::string ShapefileFileName(const std::string& shpName) { return ShapefileStem(shpName) + ".shp"; }

std::vector<std::string> ResultFileNames(const std::string& shpName, const std::string& layerName) {
  std::vector<std::string> names;
  const std::string stem = ShapefileStem(shpName);
  for (const char* part : kShapefileParts) names.push_back(stem + part);
  for (const char* file : kLayerFiles) names.push_back(layerName + file);
  return names;
}

OutputStaging::OutputStaging(std::string outputFolder, std::string shpName, std::string layerName)
    : outputFolder_(std::move(outputFolder)), shpName_(std::move(shpName)), layerName_(std::move(layerName)) {
  RemoveStaleStagingFolders(outputFolder_);
  folder_ = (fs::path(outputFolder_) / (kStagingPrefix + std::to_string(::getpid()) + "-" + ShapefileStem(shpName_)))
                .string();
  std::error_code error;
  fs::remove_all(folder_, error);
  if (!fs::create_directory(folder_, error) || error) {
    throw Error(errc::kPathFileAccess, kErrorSource,
                "Path/File access error: can't write in " + outputFolder_ + " (" + error.message() + ")");
  }
}

OutputStaging::~OutputStaging() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void OutputStaging::Commit() {
  const std::string mainFile = ShapefileFileName(shpName_);
  std::vector<std::string> staged;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) staged.push_back(it->path().filename().string());
  }
  if (error) CannotMove(folder_, error);
  if (std::find(staged.begin(), staged.end(), mainFile) == staged.end()) {
    throw Error(errc::kPathFileAccess, kErrorSource, "The result has no " + mainFile);
  }
  for (const std::string& name : staged) FlushToDisk(fs::path(folder_) / name);

  const fs::path target(outputFolder_);
  fs::remove(target / mainFile, error);
  if (error) CannotMove(target / mainFile, error);
  for (const std::string& name : staged) {
    if (name == mainFile) continue;
    fs::rename(fs::path(folder_) / name, target / name, error);
    if (error) CannotMove(target / name, error);
  }
  const std::set<std::string> fresh(staged.begin(), staged.end());
  for (const std::string& name : ResultFileNames(shpName_, layerName_)) {
    if (fresh.count(name)) continue;
    fs::remove(target / name, error);
    if (error) CannotMove(target / name, error);
  }
  fs::rename(fs::path(folder_) / mainFile, target / mainFile, error);
  if (error) CannotMove(target / mainFile, error);
  FlushToDisk(target);
}

}  // namespace quaro::engine
