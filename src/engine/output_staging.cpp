#include "engine/output_staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "util/error.h"

namespace quaro::engine {

namespace fs = std::filesystem;

namespace {

// The staging folder's own files; no file of a result is named so.
constexpr const char* kJournal = "~journal";
constexpr const char* kPrepared = "~prepared";
constexpr const char* kOpened = "~opened";
constexpr const char* kReserve = "~reserve";
// Room for the journals of the transactions that put GeoPackage tables in
// place, set aside when the run starts and given back just before them.
constexpr off_t kReserveBytes = 1 << 20;

// Staging folders of the versions that named them after their process.
constexpr const char* kOldStagingPrefix = ".quaro-partial-";

bool IsControlFile(const std::string& name) {
  return name == kJournal || name == kPrepared || name == kOpened || name == kReserve;
}

[[noreturn]] void Raise(std::int32_t number, const std::string& what, const std::string& path, int code) {
  throw Error(code == ENOSPC || code == EDQUOT ? errc::kDiskFull : number, kErrorSource,
              what + " (" + path + ": " + std::strerror(code) + ")");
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

std::optional<std::string> ReadControlFile(int folder, const char* name) {
  const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::string text;
  char buffer[1 << 14];
  for (ssize_t count; (count = ::read(descriptor, buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  return text;
}

// The process that made an old staging folder, from its name; 0 when the
// name isn't one of those.
pid_t OldOwnerOf(const std::string& name) {
  if (name.rfind(kOldStagingPrefix, 0) != 0) return 0;
  const std::string rest = name.substr(std::char_traits<char>::length(kOldStagingPrefix));
  const auto dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

void RemoveOldStagingFolders(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const pid_t owner = OldOwnerOf(it->path().filename().string());
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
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

// The folder of that name in `output`, opened and locked; -1 when a living
// run holds it. Only a descriptor whose folder still has its name counts:
// one removed meanwhile (by the run that just ended) guards nothing.
int LockedFolder(int output, const std::string& name, const std::string& path) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (::mkdirat(output, name.c_str(), 0755) != 0 && errno != EEXIST) {
      Raise(errc::kPathFileAccess, "Path/File access error: can't write in the output folder", path, errno);
    }
    const int folder = ::openat(output, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
      if (errno == ENOENT) continue;
      Raise(errc::kPathFileAccess, "Path/File access error: can't write in the output folder", path, errno);
    }
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
      ::close(folder);
      return -1;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(folder, &opened) == 0 && ::fstatat(output, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
      return folder;
    }
    ::close(folder);
  }
  return -1;
}

}  // namespace

std::unique_ptr<OutputStaging> OutputStaging::Claim(std::string outputFolder, std::string outputFileName,
                                                    std::string layerName, host::IWorkspaceFactory& factory) {
  RemoveOldStagingFolders(outputFolder);
  const std::string name = StagingFolderName(outputFileName);
  // Held by descriptor, so that the clean-up and the move reach these very
  // folders even when a path to them changes during the run.
  const int output = ::open(outputFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (output < 0) {
    Raise(errc::kPathFileAccess, "Path/File access error: can't write in " + outputFolder, outputFolder, errno);
  }
  int staging = -1;
  try {
    staging = LockedFolder(output, name, outputFolder);
  } catch (...) {
    ::close(output);
    throw;
  }
  if (staging < 0) {
    ::close(output);
    return nullptr;
  }
  auto claimed = std::make_unique<OutputStaging>(Key{}, std::move(outputFolder), std::move(outputFileName),
                                                 std::move(layerName), factory, output, staging);
  claimed->Recover();
  claimed->Reserve(kReserveBytes);
  return claimed;
}

OutputStaging::OutputStaging(Key, std::string outputFolder, std::string outputFileName, std::string layerName,
                             host::IWorkspaceFactory& factory, int output, int staging)
    : outputFolder_(std::move(outputFolder)),
      outputFileName_(std::move(outputFileName)),
      layerName_(std::move(layerName)),
      factory_(factory),
      name_(StagingFolderName(outputFileName_)),
      folder_((fs::path(outputFolder_) / name_).string()),
      output_(output),
      staging_(staging) {
  if (const char* delay = std::getenv(kCommitStepDelayVariable)) stepDelay_ = std::chrono::milliseconds(std::atoi(delay));
}

OutputStaging::~OutputStaging() {
  if (!keep_) {
    // The folder holds plain files only: the result's parts.
    for (const std::string& name : EntriesOf(staging_)) ::unlinkat(staging_, name.c_str(), 0);
    ::unlinkat(output_, name_.c_str(), AT_REMOVEDIR);
  }
  ::close(staging_);
  ::close(output_);
}

void OutputStaging::Recover() {
  const std::vector<std::string> entries = EntriesOf(staging_);
  // Until it is carried out, what the folder holds stays for the next start.
  keep_ = true;
  auto has = [&](const char* name) { return std::find(entries.begin(), entries.end(), name) != entries.end(); };
  if (has(kJournal)) {
    const std::optional<CommitPlan> plan = ParseCommitPlan(ReadControlFile(staging_, kJournal).value_or(""));
    if (!plan) {
      throw Error(errc::kBadFileFormat, kErrorSource,
                  "The result of an earlier run in " + folder_ + " can't be completed: its journal can't be read");
    }
    RollForward(*plan, staging_, factory_);
  } else {
    if (has(kPrepared)) {
      // Written whole, it may name tables committed under staged names; cut
      // short, the run never committed any.
      if (const std::optional<CommitPlan> plan = ParseCommitPlan(ReadControlFile(staging_, kPrepared).value_or("")))
        RollBack(*plan, factory_);
    }
    if (has(kOpened)) {
      for (const OpenedContainer& container : ParseOpenedContainers(ReadControlFile(staging_, kOpened).value_or("")))
        factory_.DropStagedTables(container.path, {}, container.made);
    }
  }
  keep_ = false;
  for (const std::string& name : entries) ::unlinkat(staging_, name.c_str(), 0);
}

void OutputStaging::Reserve(std::uintmax_t bytes) {
  const int descriptor = ::openat(staging_, kReserve, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) Raise(errc::kPathFileAccess, "The result can't be staged", folder_, errno);
  struct stat info {};
  const off_t from = ::fstat(descriptor, &info) == 0 ? info.st_size : 0;
  const off_t size = from + static_cast<off_t>(bytes);
  int reserved = ::posix_fallocate(descriptor, from, static_cast<off_t>(bytes));
  if (reserved == EOPNOTSUPP || reserved == EINVAL) {
    // A file system that can't allocate ahead gets the bytes written.
    const std::vector<char> zeros(1 << 16, 0);
    reserved = 0;
    for (off_t done = from; done < size && reserved == 0; done += static_cast<off_t>(zeros.size())) {
      const std::size_t count = static_cast<std::size_t>(std::min<off_t>(size - done, zeros.size()));
      if (::pwrite(descriptor, zeros.data(), count, done) < 0) reserved = errno;
    }
    if (reserved == 0 && ::fsync(descriptor) != 0) reserved = errno;
  }
  ::close(descriptor);
  if (reserved != 0) {
    Raise(errc::kPathFileAccess,
          "The result can't be put in place: the disk holding the output folder lacks the room it takes", folder_,
          reserved);
  }
}

void OutputStaging::Pause() const {
  if (stepDelay_.count() > 0) std::this_thread::sleep_for(stepDelay_);
}

void OutputStaging::WriteControlFile(const char* name, const std::string& text) const {
  const int descriptor = ::openat(staging_, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) Raise(errc::kPathFileAccess, "The result could not be put in place", folder_, errno);
  std::string_view rest = text;
  int failure = 0;
  while (!rest.empty() && failure == 0) {
    const ssize_t count = ::write(descriptor, rest.data(), rest.size());
    if (count < 0 && errno != EINTR) failure = errno;
    if (count > 0) rest.remove_prefix(static_cast<std::size_t>(count));
  }
  if (failure == 0 && ::fsync(descriptor) != 0) failure = errno;
  ::close(descriptor);
  if (failure == 0 && ::fsync(staging_) != 0) failure = errno;
  if (failure != 0) {
    ::unlinkat(staging_, name, 0);
    Raise(errc::kPathFileAccess, "The result could not be put in place", folder_, failure);
  }
}

void OutputStaging::StartWriteback() const {
  for (const std::string& name : EntriesOf(staging_)) {
    if (IsControlFile(name)) continue;
    const int descriptor = ::openat(staging_, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) continue;
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(descriptor);
  }
}

std::string OutputStaging::StageFile(const std::string& finalPath) {
  // A name no result file has: those are named after the output.
  const std::string name = "~further-" + std::to_string(further_.size()) + fs::path(finalPath).extension().string();
  further_.emplace_back(name, fs::absolute(finalPath).string());
  return (fs::path(folder_) / name).string();
}

void OutputStaging::NoteOpened(const std::string& container, bool made) {
  opened_.push_back({container, made});
  WriteControlFile(kOpened, OpenedContainersText(opened_));
}

void OutputStaging::Commit(host::IOutputContainer* result, host::IOutputContainer* classTables) {
  const bool container = IsGeoPackageName(outputFileName_);
  const std::string mainFile = container ? std::string() : ShapefileFileName(outputFileName_);
  std::vector<std::string> staged;
  for (std::string& name : EntriesOf(staging_))
    if (!IsControlFile(name)) staged.push_back(std::move(name));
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
  // Nothing is decided before every file is known to be on disk.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (flushErrors[i] != 0) {
      Raise(errc::kPathFileAccess, "The result could not be put in place", (fs::path(folder_) / staged[i]).string(),
            flushErrors[i]);
    }
  }

  // The class table first, the result's own files next, then the old
  // result's files that the new one lacks, and the completing file last:
  // whoever sees the new ".shp" (or layer) sees the whole new result.
  CommitPlan plan;
  auto tables = [](host::IOutputContainer& of) {
    return CommitStep{CommitStep::Kind::Tables, "", of.Path(), of.StagedTables()};
  };
  if (classTables) plan.steps.push_back(tables(*classTables));
  std::set<std::string> further;
  for (const auto& [name, path] : further_) {
    if (std::find(staged.begin(), staged.end(), name) == staged.end()) continue;
    further.insert(name);
    plan.steps.push_back({CommitStep::Kind::Move, name, path, {}});
  }
  for (const std::string& name : staged) {
    if (name == mainFile || further.count(name)) continue;
    plan.steps.push_back({CommitStep::Kind::Move, name, (fs::path(outputFolder_) / name).string(), {}});
  }
  const std::set<std::string> fresh(staged.begin(), staged.end());
  for (const std::string& name : ResultFileNames(outputFileName_, layerName_)) {
    struct stat info {};
    if (fresh.count(name) || ::fstatat(output_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    plan.steps.push_back({CommitStep::Kind::Remove, "", (fs::path(outputFolder_) / name).string(), {}});
  }
  if (result) {
    plan.steps.push_back(tables(*result));
  } else {
    plan.steps.push_back({CommitStep::Kind::Move, mainFile, (fs::path(outputFolder_) / mainFile).string(), {}});
  }
  for (host::IOutputContainer* made : {classTables, result})
    if (made && made->Made()) plan.madeContainers.push_back(made->Path());

  // The room the tables' journals will take, claimed while nothing is
  // committed: a disk that lacks it stops the run with the earlier result
  // as it was, never half way.
  std::uintmax_t room = 0;
  for (host::IOutputContainer* tablesOf : {classTables, result})
    if (tablesOf) room += tablesOf->RoomToPutInPlace();
  Reserve(room);
  // Written whole before any table is committed, so that a start after a
  // kill knows the staged tables it must drop.
  WriteControlFile(kPrepared, CommitPlanText(plan));
  std::vector<host::IOutputContainer*> committed;
  auto dropCommitted = [&] {
    for (host::IOutputContainer* tablesOf : committed) {
      try {
        tablesOf->DropStaged();
      } catch (const Error&) {
        // Left to the next start, which finds them in the prepared plan.
        return false;
      }
    }
    return true;
  };
  try {
    for (host::IOutputContainer* tablesOf : {classTables, result}) {
      if (!tablesOf) continue;
      tablesOf->Commit();
      committed.push_back(tablesOf);
    }
    Pause();
    // The commit is decided here: from now on it is completed, by this run
    // or by the next start on this output.
    if (::renameat(staging_, kPrepared, staging_, kJournal) != 0 || ::fsync(staging_) != 0) {
      Raise(errc::kPathFileAccess, "The result could not be put in place", folder_, errno);
    }
  } catch (...) {
    // The prepared plan stays for the next start when the staged tables
    // can't be dropped now.
    if (dropCommitted()) {
      ::unlinkat(staging_, kPrepared, 0);
    } else {
      keep_ = true;
    }
    throw;
  }
  ::unlinkat(staging_, kReserve, 0);
  try {
    RollForward(plan, staging_, factory_, [this] { Pause(); });
  } catch (const Error& error) {
    keep_ = true;
    throw Error(error.number(), error.source(),
                error.description() + "; the next run on this output completes putting the result in place");
  }
  ::unlinkat(staging_, kJournal, 0);
  ::fsync(output_);
}

}  // namespace quaro::engine
