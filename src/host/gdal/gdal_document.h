#pragma once

// The map document: its focus map, redraw requests a host can hook, and
// the document events (opened, new) it fires on the host's behalf.

#include <functional>
#include <memory>

#include "host/map.h"
#include "host/gdal/gdal_map.h"

namespace quaro::host::gdal {

class GdalDocument : public IDocument {
 public:
  GdalDocument();
  ~GdalDocument() override;
  GdalDocument(const GdalDocument&) = delete;
  GdalDocument& operator=(const GdalDocument&) = delete;

  MapPtr FocusMap() const override { return map_; }
  const std::shared_ptr<GdalMap>& Map() const { return map_; }
  // Replaces the focus map (a host opening another document).
  void SetFocusMap(std::shared_ptr<GdalMap> map);

  // Calls the refresh handler, if any; counts the calls.
  void Refresh() override;
  // Calls the contents handler, if any; counts the calls.
  void UpdateContents() override;
  void SetRefreshHandler(std::function<void()> handler) { refreshHandler_ = std::move(handler); }
  void SetContentsHandler(std::function<void()> handler) { contentsHandler_ = std::move(handler); }
  int RefreshCount() const { return refreshCount_; }
  int ContentsUpdateCount() const { return contentsCount_; }

  Subscription Subscribe(IDocumentEvents& listener) override;
  // Tell the listeners that a document was opened / a new one started.
  void FireOpenDocument();
  void FireNewDocument();

 private:
  struct Listeners;

  std::shared_ptr<GdalMap> map_;
  std::function<void()> refreshHandler_;
  std::function<void()> contentsHandler_;
  int refreshCount_ = 0;
  int contentsCount_ = 0;
  std::shared_ptr<Listeners> listeners_;
};

}  // namespace quaro::host::gdal
