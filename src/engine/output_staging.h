#pragma once

// A run's result (its files, reports, run record and class table) is
// staged in a hidden folder beside the output and put in place only once
// the whole run has succeeded, by a commit that is whole or completed
// later: a journal naming every step is written first, then each new file
// is renamed over its old one, the completing file (the ".shp", or the
// GeoPackage's layer) last. The next start on that output completes a
// journaled commit and undoes anything else a killed run left.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/commit_journal.h"
#include "engine/result_names.h"
#include "host/workspace.h"

namespace quaro::engine {

// The environment variable that makes each step of a commit wait that
// many milliseconds (for the kill sweep of the bench; read once per run).
inline constexpr const char* kCommitStepDelayVariable = "QUARO_COMMIT_STEP_DELAY_MS";

class OutputStaging {
 public:
  // Takes the output's hidden folder in outputFolder and holds its lock
  // for the run; first completes or undoes what a killed run left in it,
  // and sets aside the room the commit will need on the disk. nullptr
  // when a living run holds it. Raises quaro::Error when the folder can't
  // be made or the disk lacks the room.
  static std::unique_ptr<OutputStaging> Claim(std::string outputFolder, std::string outputFileName,
                                              std::string layerName, host::IWorkspaceFactory& factory);
  // Removes the hidden folder with whatever is still in it, unless a
  // commit that was decided could not be completed.
  ~OutputStaging();
  OutputStaging(const OutputStaging&) = delete;
  OutputStaging& operator=(const OutputStaging&) = delete;

  // Where the run writes its result, under the final names.
  const std::string& Folder() const { return folder_; }

  // Where the run writes a further file of the result whose place is
  // finalPath (any folder on the output folder's file system); Commit
  // moves it there with the rest.
  std::string StageFile(const std::string& finalPath);

  // Notes a GeoPackage that the run writes in (made: by the run), so that
  // a start after a kill tidies what SQLite left of the run's transaction,
  // and removes one the run made. Raises quaro::Error when the note can't
  // be written.
  void NoteOpened(const std::string& container, bool made);

  // Asks the system to start writing the staged files to disk, without
  // waiting, so that the flush before the move finds little left to do.
  void StartWriteback() const;

  // Puts the result in place: the staged files, the tables of the result's
  // GeoPackage (result, none for a shapefile) and of the class table's
  // other GeoPackage (classTables, may be none), each committed first.
  // Raises quaro::Error when it can't; the earlier result is then as it
  // was, or, once the journal is written, completed by the next start.
  void Commit(host::IOutputContainer* result, host::IOutputContainer* classTables);

 private:
  struct Key {};

 public:
  OutputStaging(Key, std::string outputFolder, std::string outputFileName, std::string layerName,
                host::IWorkspaceFactory& factory, int output, int staging);

 private:
  // What a killed run left in the folder: its decided commit completed,
  // its staged tables dropped, its files removed.
  void Recover();
  // Sets aside `bytes` on the disk (beyond what is set aside already).
  void Reserve(std::uintmax_t bytes);
  void Pause() const;
  void WriteControlFile(const char* name, const std::string& text) const;

  std::string outputFolder_;
  std::string outputFileName_;
  std::string layerName_;
  host::IWorkspaceFactory& factory_;
  std::string name_;    // of the hidden folder
  std::string folder_;  // its path
  int output_;          // the output folder, held open
  int staging_;         // the hidden folder, held open and locked
  bool keep_ = false;  // a journal or a plan still to be carried out: the folder stays
  std::chrono::milliseconds stepDelay_{0};
  std::vector<std::pair<std::string, std::string>> further_;  // staged name, final path
  std::vector<OpenedContainer> opened_;
};

}  // namespace quaro::engine
