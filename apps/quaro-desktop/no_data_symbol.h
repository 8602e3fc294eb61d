#pragma once

// The one symbol of features that no class of their layer's renderer
// covers: a null value (a result unit outside the grid has no "pctIS"), a
// text that is no number, a value beyond the classes. It is fixed and
// neutral, unlike the default fills, and the table of contents lists it as
// "No data" for a layer that has such features. The style file written
// beside a result draws them alike (host/gdal/layer_file.h).

#include <QColor>
#include <QString>

#include "host/layer.h"
#include "host/renderer.h"

namespace quaro::desktop {

QColor NoDataFill();
QString NoDataLabel();

// Whether a feature with a shape has a value of the renderer's field that
// falls in none of its classes.
bool HasUnclassedFeatures(host::IFeatureClass& featureClass, const host::ClassBreaksRenderer& renderer);

}  // namespace quaro::desktop
