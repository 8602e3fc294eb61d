/*
 * Gives GDAL data the form of layers: a raster layer, a group of layers and a function that opens
 * a path as a raster or feature layer. The raster layer looks at the disk again at each question,
 * so it turns empty when its file goes. The group holds shared pointers and works out its extent
 * from its members when asked.
 */
#include <filesystem>

#include <gdal.h>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/gdal_layers.h"
#include "host/gdal/ogr_handles.h"
#include "host/gdal/raster/gdal_raster.h"
#include "util/error.h"

namespace quaro::host::gdal {

GdalRasterLayer::GdalRasterLayer(RasterPtr raster, std::string name) : raster_(std::move(raster)), name_(std::move(name)) {
  if (name_.empty() && raster_) name_ = raster_->Name();
}

// A raster with an empty path has no file to lose and counts as valid. With the error code, a
// failed lookup gives false and doesn't throw.
bool GdalRasterLayer::Valid() const {
  if (!raster_) return false;
  std::error_code error;
  return raster_->Path().empty() || std::filesystem::exists(raster_->Path(), error);
}

Envelope GdalRasterLayer::Extent() const { return Valid() ? raster_->Extent() : Envelope{}; }

RasterPtr GdalRasterLayer::Raster() const { return Valid() ? raster_ : nullptr; }

Envelope GdalGroupLayer::Extent() const {
  Envelope extent;
  for (const LayerPtr& layer : layers_) extent.Expand(layer->Extent());
  return extent;
}

// Positions start at 0: with three layers 0 to 2 pass and 3 is refused.
LayerPtr GdalGroupLayer::Layer(int position) const {
  if (position < 0 || position >= Count()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return layers_[static_cast<std::size_t>(position)];
}

void GdalGroupLayer::Add(LayerPtr layer) {
  if (!layer) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
  layers_.push_back(std::move(layer));
}

LayerPtr OpenLayerFromFile(const std::string& path, const std::string& layerName) {
  EnsureGdalRegistered();
  DataSource source = ParseDataSource(path);
  if (!layerName.empty()) source.layerName = layerName;
  QuietGdalErrors quiet;
  // Identifying only picks a driver and opens no layer. A plain file that both kinds claim goes to
  // the vector side below.
  bool vector = GDALIdentifyDriverEx(source.path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr) != nullptr;
  bool raster = GDALIdentifyDriverEx(source.path.c_str(), GDAL_OF_RASTER, nullptr, nullptr) != nullptr;
  std::error_code error;
  // A folder that is a raster (a GRID) is also a folder of shapefiles to
  // the vector drivers; the raster wins there.
  if (raster && (!vector || std::filesystem::is_directory(source.path, error)))
    return std::make_shared<GdalRasterLayer>(OpenGdalRaster(source.path));
  if (vector) return std::make_shared<GdalFeatureLayer>(OpenFeatureClass(source.path, source.layerName));
  throw Error(errc::kFileNotFound, kErrorSource, "Cannot open " + path + " as a layer");
}

}  // namespace quaro::host::gdal
