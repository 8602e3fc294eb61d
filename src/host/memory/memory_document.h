#pragma once

// An in-memory map document: a focus map, counters of redraw requests for
// tests, and document events fired on demand.

#include <memory>

#include "host/map.h"
#include "host/memory/listeners.h"
#include "host/memory/memory_map.h"

namespace quaro::host {

class MemoryDocument final : public IDocument {
 public:
  explicit MemoryDocument(MapPtr focusMap = std::make_shared<MemoryMap>()) : focusMap_(std::move(focusMap)) {}

  MapPtr FocusMap() const override { return focusMap_; }
  void SetFocusMap(MapPtr focusMap) { focusMap_ = std::move(focusMap); }

  void Refresh() override { ++refreshCount_; }
  void UpdateContents() override { ++contentsUpdateCount_; }
  int RefreshCount() const { return refreshCount_; }
  int ContentsUpdateCount() const { return contentsUpdateCount_; }

  Subscription Subscribe(IDocumentEvents& listener) override { return listeners_.Add(listener); }
  std::size_t ListenerCount() const { return listeners_.Count(); }
  void FireOpenDocument();
  void FireNewDocument();

 private:
  MapPtr focusMap_;
  int refreshCount_ = 0;
  int contentsUpdateCount_ = 0;
  Listeners<IDocumentEvents> listeners_;
};

}  // namespace quaro::host
