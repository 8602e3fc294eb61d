#include "engine/output_staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "util/error.h"
#include "util/same_text.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagingPrefix = ".quaro-partial-";

constexpr const char* kShapefileParts[] = {".shp", ".shx", ".dbf", ".prj", ".cpg", ".qix", ".sbn", ".sbx", ".qml"};
constexpr const char* kLayerFiles[] = {".prm", ".met", ".lyr", ".run.json"};
// A GeoPackage's layer has its style file named after the layer too.
constexpr const char* kGeoPackageLayerFiles[] = {".prm", ".met", ".lyr", ".qml", ".run.json"};

std::string ShapefileStem(const std::string& shpName) { return fs::path(shpName).stem().string(); }

[[noreturn]] void CannotMove(const std::string& folder, const std::string& name) {
  const std::string reason = std::error_code(errno, std::generic_category()).message();
  throw Error(errc::kPathFileAccess, kErrorSource,
              "The result could not be put in place (" + (fs::path(folder) / name).string() + ": " + reason + ")");
}

// The plain files of a folder held open.
std::vector<std::string> EntriesOf(int folder) {
  std::vector<std::string> names;
  const int copy = ::dup(folder);
  if (copy < 0) return names;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    ::close(copy);
    return names;
  }
  ::rewinddir(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  return names;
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
// the move can't leave an empty file under the result's name. 0, or the
// system's error: a disk may refuse the data only here.
int FlushToDisk(int folder, const std::string& name) {
  const int descriptor = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  const int flushed = ::fsync(descriptor) == 0 ? 0 : errno;
  ::close(descriptor);
  return flushed;
}

}  // namespace

void OutputStaging::StartWriteback() const {
  for (const std::string& name : EntriesOf(staging_)) {
    const int descriptor = ::openat(staging_, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(descriptor);
  }
}

std::string ShapefileFileName(const std::string& shpName) { return ShapefileStem(shpName) + ".shp"; }

bool IsGeoPackageName(const std::string& fileName) {
  std::string extension = fs::path(fileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".gpkg";
}

std::optional<std::string> GeoPackageReservedName(const std::string& name) {
  for (const std::string kept : {"gpkg_", "rtree_", "sqlite_"}) {
    if (name.size() >= kept.size() && SameTextIgnoringCase(std::string_view(name).substr(0, kept.size()), kept))
      return "begins with " + kept + ", which a GeoPackage keeps for its own tables";
  }
  if (SameTextIgnoringCase(name, "layer_styles")) return "is the GeoPackage's table of styles";
  return std::nullopt;
}

std::vector<std::string> ResultFileNames(const std::string& shpName, const std::string& layerName) {
  std::vector<std::string> names;
  if (IsGeoPackageName(shpName)) {
    for (const char* file : kGeoPackageLayerFiles) names.push_back(layerName + file);
    return names;
  }
  const std::string stem = ShapefileStem(shpName);
  for (const char* part : kShapefileParts) names.push_back(stem + part);
  for (const char* file : kLayerFiles) names.push_back(layerName + file);
  return names;
}

OutputStaging::OutputStaging(std::string outputFolder, std::string shpName, std::string layerName)
    : outputFolder_(std::move(outputFolder)), shpName_(std::move(shpName)), layerName_(std::move(layerName)) {
  RemoveStaleStagingFolders(outputFolder_);
  name_ = kStagingPrefix + std::to_string(::getpid()) + "-" + ShapefileStem(shpName_);
  folder_ = (fs::path(outputFolder_) / name_).string();
  std::error_code error;
  fs::remove_all(folder_, error);
  // Held by descriptor, so that the clean-up and the move reach these very
  // folders even when a path to them changes during the run.
  output_ = ::open(outputFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (output_ >= 0 && ::mkdirat(output_, name_.c_str(), 0755) == 0) {
    staging_ = ::openat(output_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (staging_ < 0) {
    const std::string reason = std::error_code(errno, std::generic_category()).message();
    if (output_ >= 0) ::close(output_);
    throw Error(errc::kPathFileAccess, kErrorSource,
                "Path/File access error: can't write in " + outputFolder_ + " (" + reason + ")");
  }
}

OutputStaging::~OutputStaging() {
  // The folder holds plain files only: the result's parts.
  for (const std::string& name : EntriesOf(staging_)) ::unlinkat(staging_, name.c_str(), 0);
  ::close(staging_);
  ::unlinkat(output_, name_.c_str(), AT_REMOVEDIR);
  ::close(output_);
}

std::string OutputStaging::StageFile(const std::string& finalPath) {
  // A name no result file has: those are named after the shapefile and the layer.
  const std::string name = "~further-" + std::to_string(further_.size()) + fs::path(finalPath).extension().string();
  further_.emplace_back(name, fs::absolute(finalPath).string());
  return (fs::path(folder_) / name).string();
}

void OutputStaging::Commit() {
  // A GeoPackage's layer is put in place by its own transaction; only the
  // files beside it are staged here.
  const bool container = IsGeoPackageName(shpName_);
  const std::string mainFile = container ? std::string() : ShapefileFileName(shpName_);
  const std::vector<std::string> staged = EntriesOf(staging_);
  if (!container && std::find(staged.begin(), staged.end(), mainFile) == staged.end()) {
    throw Error(errc::kPathFileAccess, kErrorSource, "The result has no " + mainFile);
  }
  std::vector<int> flushErrors(staged.size(), 0);
  {
    // Each flush waits on the disk; the waits overlap.
    std::vector<std::jthread> flushes;
    flushes.reserve(staged.size());
    for (std::size_t i = 0; i < staged.size(); ++i)
      flushes.emplace_back([this, &staged, &flushErrors, i] { flushErrors[i] = FlushToDisk(staging_, staged[i]); });
  }
  // Nothing moves before every file is known to be on disk.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (flushErrors[i] == 0) continue;
    errno = flushErrors[i];
    CannotMove(outputFolder_, staged[i]);
  }

  auto remove = [&](const std::string& name) {
    if (::unlinkat(output_, name.c_str(), 0) != 0 && errno != ENOENT) CannotMove(outputFolder_, name);
  };
  auto move = [&](const std::string& name) {
    if (::renameat(staging_, name.c_str(), output_, name.c_str()) != 0) CannotMove(outputFolder_, name);
  };
  std::set<std::string> further;
  for (const auto& [name, path] : further_) {
    if (std::find(staged.begin(), staged.end(), name) == staged.end()) continue;
    further.insert(name);
    if (::renameat(staging_, name.c_str(), AT_FDCWD, path.c_str()) != 0) {
      CannotMove(fs::path(path).parent_path().string(), fs::path(path).filename().string());
    }
  }
  if (!container) remove(mainFile);
  for (const std::string& name : staged) {
    if (name != mainFile && !further.count(name)) move(name);
  }
  const std::set<std::string> fresh(staged.begin(), staged.end());
  for (const std::string& name : ResultFileNames(shpName_, layerName_)) {
    if (!fresh.count(name)) remove(name);
  }
  if (!container) move(mainFile);
  ::fsync(output_);
}

}  // namespace quaro::engine
