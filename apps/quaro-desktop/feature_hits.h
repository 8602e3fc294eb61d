#pragma once

// The features of a layer at a point of the map, as a click finds them:
// those whose shape holds the point, or, when none does, those within a
// tolerance of it (a line, a point, next to a polygon's edge). The index
// gives the candidates; only their shapes are read.

#include <QPointF>

#include <cstdint>
#include <vector>

#include "feature_index.h"
#include "host/table.h"

namespace quaro::desktop {

// Object ids in the index's order.
std::vector<std::int64_t> FeaturesAt(host::IFeatureClass& featureClass, const FeatureIndex& index, QPointF point,
                                     double tolerance);

}  // namespace quaro::desktop
