/*
 * Fires document events on demand, passing each to the subscribed listeners in the order they
 * subscribed.
 */
#include "host/memory/memory_document.h"

namespace quaro::host {

void MemoryDocument::FireOpenDocument() {
  listeners_.Notify([](IDocumentEvents& listener) { listener.OpenDocument(); });
}

void MemoryDocument::FireNewDocument() {
  listeners_.Notify([](IDocumentEvents& listener) { listener.NewDocument(); });
}

}  // namespace quaro::host
