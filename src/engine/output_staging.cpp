#include "engine/output_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "engine/staging_folder.h"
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

bool IsControlFile(const std::string& name) {
  return name == kJournal || name == kPrepared || name == kOpened || name == kReserve;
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
    RaiseFileError(errc::kPathFileAccess, "Path/File access error: can't write in " + outputFolder, outputFolder, errno);
  }
  int staging = -1;
  try {
    staging = OpenLockedFolder(output, name, outputFolder);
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
    for (const std::string& name : FolderEntries(staging_)) ::unlinkat(staging_, name.c_str(), 0);
    ::unlinkat(output_, name_.c_str(), AT_REMOVEDIR);
  }
  ::close(staging_);
  ::close(output_);
}

void OutputStaging::Recover() {
  const std::vector<std::string> entries = FolderEntries(staging_);
  // Until it is carried out, what the folder holds stays for the next start.
  keep_ = true;
  auto has = [&](const char* name) { return std::find(entries.begin(), entries.end(), name) != entries.end(); };
  if (has(kJournal)) {
    const std::optional<CommitPlan> plan = ParseCommitPlan(ReadFileAt(staging_, kJournal).value_or(""));
    if (!plan) {
      throw Error(errc::kBadFileFormat, kErrorSource,
                  "The result of an earlier run in " + folder_ + " can't be completed: its journal can't be read");
    }
    RollForward(*plan, staging_, factory_);
  } else {
    if (has(kPrepared)) {
      // Written whole, it may name tables committed under staged names; cut
      // short, the run never committed any.
      if (const std::optional<CommitPlan> plan = ParseCommitPlan(ReadFileAt(staging_, kPrepared).value_or("")))
        RollBack(*plan, factory_);
    }
    if (has(kOpened)) {
      for (const OpenedContainer& container : ParseOpenedContainers(ReadFileAt(staging_, kOpened).value_or("")))
        factory_.DropStagedTables(container.path, {}, container.made);
    }
  }
  keep_ = false;
  for (const std::string& name : entries) ::unlinkat(staging_, name.c_str(), 0);
}

void OutputStaging::Reserve(std::uintmax_t bytes) { ReserveRoomAt(staging_, kReserve, bytes, folder_); }

void OutputStaging::Pause() const {
  if (stepDelay_.count() > 0) std::this_thread::sleep_for(stepDelay_);
}

void OutputStaging::WriteControlFile(const char* name, const std::string& text) const {
  WriteFileAt(staging_, name, text, folder_);
}

void OutputStaging::StartWriteback() const {
  for (const std::string& name : FolderEntries(staging_)) {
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
  for (std::string& name : FolderEntries(staging_))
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
      flushes.emplace_back([this, &staged, &flushErrors, i] { flushErrors[i] = FlushFileAt(staging_, staged[i]); });
  }
  // Nothing is decided before every file is known to be on disk.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (flushErrors[i] != 0) {
      RaiseFileError(errc::kPathFileAccess, "The result could not be put in place", (fs::path(folder_) / staged[i]).string(),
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
      RaiseFileError(errc::kPathFileAccess, "The result could not be put in place", folder_, errno);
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
