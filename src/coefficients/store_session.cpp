#include "coefficients/store_session.h"

namespace quaro::coefficients {

StoreSession::StoreSession(std::filesystem::path storePath, AskWhenChanged ask, Reloaded reloaded)
    : path_(std::move(storePath)), ask_(std::move(ask)), reloaded_(std::move(reloaded)) {}

bool StoreSession::Load(clsISModelProperties& document) {
  StoreStamp stamp;
  if (!GetISModelProperties(document, path_, &stamp)) return false;
  read_ = stamp;
  return true;
}

StoreSave StoreSession::Save(clsISModelProperties& document) {
  if (!read_) read_ = CurrentStoreStamp(path_);
  StoreSave saved = PutISModelProperties(document, path_, *read_);
  // Overwrite means: over what is there now. Should it change yet again
  // before the write, the question comes again.
  while (saved == StoreSave::Changed) {
    StoreChangedChoice choice = ask_ ? ask_() : StoreChangedChoice::Cancel;
    if (choice == StoreChangedChoice::Cancel) return StoreSave::Changed;
    if (choice == StoreChangedChoice::Reload) {
      if (!Load(document)) return StoreSave::Failed;
      if (reloaded_) reloaded_();
      return StoreSave::Reloaded;
    }
    read_ = CurrentStoreStamp(path_);
    saved = PutISModelProperties(document, path_, *read_);
  }
  return saved;
}

}  // namespace quaro::coefficients
