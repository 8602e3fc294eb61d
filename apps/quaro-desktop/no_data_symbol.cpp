/*
 * Gives the fill and label for features outside a renderer's classes, and scans a feature class
 * until the first such feature turns up.
 */
#include "no_data_symbol.h"

#include "guarded_call.h"
#include "host/gdal/layer_file.h"

namespace quaro::desktop {

QColor NoDataFill() {
  constexpr host::Rgb color = host::gdal::kNoDataColor;
  return QColor(color.red, color.green, color.blue);
}

QString NoDataLabel() { return QString::fromUtf8(host::gdal::kNoDataLabel); }

bool HasUnclassedFeatures(host::IFeatureClass& featureClass, const host::ClassBreaksRenderer& renderer) {
  const int position = featureClass.FindField(renderer.field);
  bool found = false;
  GuardedCall("reading the renderer's field", [&] {
    auto cursor = featureClass.Search();
    while (const host::Row* row = cursor->Next()) {
      if (row->Shape().Wkb().empty()) continue;  // nothing is drawn for it
      // Without the field no row can have a class, so the first feature with a shape settles the
      // answer.
      if (position < 0) {
        found = true;
        return;
      }
      const host::Value& value = row->Get(position);
      if (host::IsNull(value)) {
        found = true;
        return;
      }
      // ClassOf gives a negative number for a value in no class; a conversion that throws counts
      // the same.
      try {
        if (renderer.ClassOf(host::ValueToDouble(value)) < 0) found = true;
      } catch (...) {
        found = true;  // a text that isn't a number
      }
      if (found) return;
    }
  });
  return found;
}

}  // namespace quaro::desktop
