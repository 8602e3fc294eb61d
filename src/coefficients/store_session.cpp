/*
 * Guards each save with the stamp in read_, which says what the store held when the session last
 * knew it. Load sets the stamp and MoveTo carries it over to the copy. Save tries through
 * SaveUnderLock, puts a changed store to ask_, and tries again only after Overwrite.
 */
#include "coefficients/store_session.h"

#include "errors/trap.h"

namespace quaro::coefficients {

StoreSession::StoreSession(std::filesystem::path storePath, AskWhenChanged ask, Reloaded reloaded)
    : path_(std::move(storePath)), ask_(std::move(ask)), reloaded_(std::move(reloaded)) {}

void StoreSession::HoldLock(std::chrono::milliseconds patience) {
  if (!held_) held_.emplace(path_, patience);
}

bool StoreSession::Load(clsISModelProperties& document) {
  StoreStamp stamp;
  if (!GetISModelProperties(document, path_, &stamp)) return false;
  read_ = stamp;
  return true;
}

void StoreSession::MoveTo(std::filesystem::path copy) {
  if (copy == path_) return;
  path_ = std::move(copy);
  if (!read_) return;
  // Only the hash is compared, because a copy has a modification time of its own.
  std::optional<StampedBytes> now = ReadStampedBytes(path_);
  // A stamp of no file never matches the copy that is there.
  read_ = now && now->stamp.contentHash == read_->contentHash ? now->stamp : StoreStamp{};
}

StoreSave StoreSession::SaveUnderLock(const clsISModelProperties& document) {
  return Reporting({"PutISModelProperties", "basUtil"}, StoreSave::Failed, [&] {
    std::optional<StoreLock> lock;
    // flock also conflicts between two separately opened descriptors of one process, so a second
    // lock here would wait on the session's own.
    if (!held_) lock.emplace(path_);
    if (!read_) read_ = CurrentStoreStamp(path_);
    return PutISModelProperties(document, path_, *read_);
  });
}

StoreSave StoreSession::Save(clsISModelProperties& document) {
  while (true) {
    // Unless held_ has it, the lock is free again before ask_ runs.
    StoreSave saved = SaveUnderLock(document);
    if (saved != StoreSave::Changed) return saved;
    StoreChangedChoice choice = ask_ ? ask_() : StoreChangedChoice::Cancel;
    if (choice == StoreChangedChoice::Cancel) return StoreSave::Changed;
    if (choice == StoreChangedChoice::Reload) {
      if (!Load(document)) return StoreSave::Failed;
      if (reloaded_) reloaded_();
      return StoreSave::Reloaded;
    }
    // Overwrite means: over what is there when the lock is next held.
    read_.reset();
  }
}

}  // namespace quaro::coefficients
