#pragma once

// Entry points of the host on GDAL/OGR and GEOS, for the desktop and the
// command line.
//
//   auto app = MakeGdalApplication();
//   app->Map().AddLayer(OpenLayerFromFile("/data/units.shp"));
//   app->Map().AddLayer(OpenLayerFromFile("/data/base.gpkg:parcels"));
//   DataSource source = DataSourceOf(*app->Map().Layer(0));  // draw it with OGR

#include <memory>

#include "host/gdal/gdal_application.h"
#include "host/gdal/gdal_data_source.h"
#include "host/gdal/gdal_document.h"
#include "host/gdal/gdal_geoprocessor.h"
#include "host/gdal/gdal_layers.h"
#include "host/gdal/gdal_map.h"
#include "host/gdal/gdal_workspace.h"

namespace quaro::host::gdal {

// A new application with an empty document and map. Registers GDAL's
// drivers once. The options choose the raster operations' thread count
// (the command line's --threads); without them, one thread per CPU.
std::shared_ptr<GdalApplication> MakeGdalApplication();
std::shared_ptr<GdalApplication> MakeGdalApplication(const GdalHostOptions& options);

}  // namespace quaro::host::gdal
