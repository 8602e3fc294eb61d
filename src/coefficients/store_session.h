#pragma once

// The store as the owner of one document (an editor window, one command)
// read it. Every save goes through here and checks that the file is still
// the one that was read; when another program changed it in the meantime,
// the owner decides what happens instead of the other program's work being
// silently replaced.

#include <filesystem>
#include <functional>
#include <optional>

#include "coefficients/coefficient_store.h"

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

  // GetISModelProperties, remembering what was read.
  bool Load(clsISModelProperties& document);

  // Writes the document while the store is what Load or the last save saw
  // (a session that has read nothing takes the store as it finds it). A
  // changed store is put to `ask`: Overwrite writes all the same, Reload
  // reads the store into `document` (its edits are lost), Cancel keeps both
  // as they are.
  StoreSave Save(clsISModelProperties& document);

 private:
  std::filesystem::path path_;
  AskWhenChanged ask_;
  Reloaded reloaded_;
  std::optional<StoreStamp> read_;
};

}  // namespace quaro::coefficients
