#pragma once

// A geometry as the contract passes it: well-known binary, owned by value.
// The engine never computes with geometries itself; overlays, areas and
// spatial tests are host operations.

#include <cstdint>
#include <vector>

#include "host/types.h"

namespace quaro::host {

class Geometry {
 public:
  Geometry() = default;
  Geometry(std::vector<std::uint8_t> wkb, Envelope envelope) : wkb_(std::move(wkb)), envelope_(envelope) {}

  bool IsEmpty() const { return wkb_.empty(); }
  const std::vector<std::uint8_t>& Wkb() const { return wkb_; }
  const Envelope& GetEnvelope() const { return envelope_; }

 private:
  std::vector<std::uint8_t> wkb_;
  Envelope envelope_;
};

}  // namespace quaro::host
