#pragma once

// The store as the owner of one document (an editor window, one command)
// read it. Every save goes through here and checks that the file is still
// the one that was read; when another program changed it in the meantime,
// the owner decides what happens instead of the other program's work being
// silently replaced. The check and the rename are one step under the
// store's lock (store_lock.h), so no other change can come between them.

#include <filesystem>
#include <functional>
#include <optional>

#include "coefficients/coefficient_store.h"
#include "coefficients/store_lock.h"

namespace quaro::coefficients {

enum class StoreChangedChoice { Reload, Overwrite, Cancel };

class StoreSession {
 public:
  // Asked when the store changed since it was read. Without it a changed
  // store is left as it is (Cancel); the owner tells its user.
  using AskWhenChanged = std::function<StoreChangedChoice()>;
  // Told when a Reload has replaced the document's content.
  using Reloaded = std::function<void()>;

  explicit StoreSession(std::filesystem::path storePath, AskWhenChanged ask = {}, Reloaded reloaded = {});

  const std::filesystem::path& Path() const { return path_; }

  // Takes the store's lock and keeps it while the session lives: a command
  // that reads, changes and saves at once holds it from its read to its
  // rename, and no other change can come in between. A window, which keeps
  // its document for as long as the user likes, takes the lock only for
  // each save. Raises quaro::Error when another program keeps the lock past
  // `patience`.
  void HoldLock(std::chrono::milliseconds patience = kStoreLockPatience);

  // GetISModelProperties, remembering what was read.
  bool Load(clsISModelProperties& document);

  // From now on changes go to `copy`, the user's own copy of the store
  // this session read (StoreLocation::PathForChange). A copy that holds
  // other bytes than those read counts as a store changed by another
  // program: one that made the copy and saved its change there.
  void MoveTo(std::filesystem::path copy);

  // Writes the document while the store is what Load or the last save saw
  // (a session that has read nothing takes the store as it finds it). A
  // changed store is put to `ask`, without the lock: Overwrite writes all
  // the same, over the store as it is then; Reload reads the store into
  // `document` (its edits are lost); Cancel keeps both as they are.
  StoreSave Save(clsISModelProperties& document);

 private:
  StoreSave SaveUnderLock(const clsISModelProperties& document);

  std::filesystem::path path_;
  AskWhenChanged ask_;
  Reloaded reloaded_;
  std::optional<StoreStamp> read_;
  std::optional<StoreLock> held_;
};

}  // namespace quaro::coefficients
