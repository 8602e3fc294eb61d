#pragma once

// How a new selection combines with the one a layer holds.

#include <cstdint>
#include <set>

#include "host/layer.h"

namespace quaro::host {

std::set<std::int64_t> CombineSelection(const std::set<std::int64_t>& current, std::set<std::int64_t> found,
                                        SelectionMethod method);

}  // namespace quaro::host
