/*
 * Holds the current map and passes on redraw requests, contents updates and document events.
 * Refresh and UpdateContents each call one replaceable handler, while document events go to every
 * listener in a shared table. Subscriptions hold that table weakly, so one may end after the
 * document is gone.
 */
#include "host/gdal/gdal_document.h"

#include <map>

#include "util/error.h"

namespace quaro::host::gdal {

struct GdalDocument::Listeners {
  std::map<int, IDocumentEvents*> byId;
  int nextId = 0;

  template <class Call>
  void Tell(Call&& call) {
    // The copy lets a listener unsubscribe while told; the lookup in byId then skips one that an
    // earlier listener removed in the same round.
    auto copy = byId;
    for (auto& [id, listener] : copy)
      if (byId.count(id)) call(*listener);
  }
};

GdalDocument::GdalDocument() : map_(std::make_shared<GdalMap>()), listeners_(std::make_shared<Listeners>()) {}

GdalDocument::~GdalDocument() = default;

void GdalDocument::SetFocusMap(std::shared_ptr<GdalMap> map) {
  if (!map) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  map_ = std::move(map);
}

void GdalDocument::Refresh() {
  ++refreshCount_;
  if (refreshHandler_) refreshHandler_();
}

void GdalDocument::UpdateContents() {
  ++contentsCount_;
  if (contentsHandler_) contentsHandler_();
}

Subscription GdalDocument::Subscribe(IDocumentEvents& listener) {
  int id = listeners_->nextId++;
  // Only the address is kept, so the listener must live until this entry is erased.
  listeners_->byId[id] = &listener;
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto listeners = weak.lock()) listeners->byId.erase(id);
  });
}

void GdalDocument::FireOpenDocument() {
  listeners_->Tell([](IDocumentEvents& listener) { listener.OpenDocument(); });
}

void GdalDocument::FireNewDocument() {
  listeners_->Tell([](IDocumentEvents& listener) { listener.NewDocument(); });
}

}  // namespace quaro::host::gdal
