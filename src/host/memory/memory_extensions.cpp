/*
 * Fakes the extension side of the host. The extension records how it is started, stopped and
 * switched, while the manager looks entries up by case-folded ProgID and reveals them once they
 * are loaded.
 */
#include "host/memory/memory_extensions.h"

#include <utility>

#include "host/memory/memory_row_set.h"
#include "util/error.h"

namespace quaro::host {

FakeExtension::FakeExtension(std::string name, std::string productName, std::string description)
    : name_(std::move(name)), productName_(std::move(productName)), description_(std::move(description)) {}

void FakeExtension::Startup(IApplication& application) {
  application_ = &application;
  ++startupCount_;
}

void FakeExtension::Shutdown() {
  application_ = nullptr;
  ++shutdownCount_;
}

int FakeExtension::State() {
  if (failStateReads_) throw Error(errc::kHost, kErrorSource, "The state of \"" + name_ + "\" cannot be read.");
  return state_;
}

void FakeExtension::SetState(int state) {
  // Only calls made here are recorded; SetStateSilently changes the state without leaving a trace.
  statesSet_.push_back(state);
  state_ = state;
}

// The pointer returned points into entries_, so a later Register that appends can invalidate it.
MemoryExtensionManager::Entry* MemoryExtensionManager::Lookup(std::string_view progId) {
  std::string folded = FoldCase(progId);
  for (Entry& entry : entries_)
    if (FoldCase(entry.progId) == folded) return &entry;
  return nullptr;
}

void MemoryExtensionManager::Register(std::string progId, std::shared_ptr<IExtension> extension, bool loaded) {
  if (Entry* entry = Lookup(progId)) {
    *entry = Entry{std::move(progId), std::move(extension), loaded};
    return;
  }
  entries_.push_back(Entry{std::move(progId), std::move(extension), loaded});
}

IExtension* MemoryExtensionManager::FindExtension(std::string_view progId) {
  Entry* entry = Lookup(progId);
  return entry && entry->loaded ? entry->extension.get() : nullptr;
}

IExtension* MemoryExtensionManager::AddExtension(std::string_view progId) {
  // Recorded before the lookup, so requests for unknown ProgIDs are listed as well.
  addRequests_.emplace_back(progId);
  Entry* entry = Lookup(progId);
  if (!entry) return nullptr;
  entry->loaded = true;
  return entry->extension.get();
}

}  // namespace quaro::host
