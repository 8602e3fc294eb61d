#include "host/gdal/intersect.h"

#include <algorithm>
#include <vector>

#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/overlay_support.h"
#include "host/gdal/shapefile_field_names.h"

namespace quaro::host::gdal {

namespace {

struct OverlayFeature {
  GeomPtr shape;
  Row row;
  std::size_t order = 0;
};

void CollectCandidate(void* item, void* candidates) {
  static_cast<std::vector<const OverlayFeature*>*>(candidates)->push_back(static_cast<const OverlayFeature*>(item));
}

std::vector<OverlayFeature> ReadOverlay(GeosContext& context, IFeatureLayer& overlay,
                                        const std::shared_ptr<NoticeLog>& notices) {
  std::vector<OverlayFeature> features;
  std::int64_t oid = -1;
  RepairNotice notice = NoticeFor(notices, overlay.Name(), oid);
  auto cursor = FeaturesOf(overlay, overlay.SelectionCount() > 0);
  while (const Row* row = cursor->Next()) {
    oid = row->Oid();
    if (GeomPtr shape = ReadPolygon(context, row->Shape(), notice))
      features.push_back({std::move(shape), *row, features.size()});
  }
  return features;
}

}  // namespace

FeatureClassPtr IntersectLayers(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output,
                                const std::string& name, const Progress& progress,
                                const std::shared_ptr<NoticeLog>& notices) {
  FeatureClassPtr inputClass = RequireFeatureClass(input);
  FeatureClassPtr overlayClass = RequireFeatureClass(overlay);

  std::vector<FieldDef> fields = OutputBaseFields(*inputClass);
  std::vector<std::string> taken = {fields[0].name, fields[1].name};
  const int inputFirst = 2;  // after the object id and the shape
  for (int i = inputFirst; i < inputClass->FieldCount(); ++i) {
    FieldDef field = OutputFieldLike(inputClass->Field(i));
    taken.push_back(field.name);
    fields.push_back(field);
  }
  const int overlayOffset = static_cast<int>(fields.size());
  for (int i = 2; i < overlayClass->FieldCount(); ++i) {
    FieldDef field = OutputFieldLike(overlayClass->Field(i));
    field.name = field.alias = ClashFreeFieldName(field.name, taken);
    taken.push_back(field.name);
    fields.push_back(field);
  }

  GeosContext context;
  std::vector<OverlayFeature> overlayFeatures = ReadOverlay(context, overlay, notices);
  TreePtr tree(GEOSSTRtree_create_r(context.Handle(), 10), {context.Handle()});
  for (OverlayFeature& feature : overlayFeatures) GEOSSTRtree_insert_r(context.Handle(), tree.get(), feature.shape.get(), &feature);

  return WriteOutput(output, name, fields, [&](IFeatureClass& result) {
    auto insert = result.Insert(true);
    double total = static_cast<double>(std::max<std::int64_t>(1, inputClass->FeatureCount()));
    std::int64_t oid = -1;
    RepairNotice notice = NoticeFor(notices, input.Name(), oid);
    auto cursor = inputClass->Search();
    std::int64_t read = 0;
    while (const Row* row = cursor->Next()) {
      if (read++ % 64 == 0) CheckProgress(progress, static_cast<double>(read) / total, "Intersecting");
      oid = row->Oid();
      GeomPtr shape = ReadPolygon(context, row->Shape(), notice);
      if (!shape) continue;
      std::vector<const OverlayFeature*> candidates;
      GEOSSTRtree_query_r(context.Handle(), tree.get(), shape.get(), &CollectCandidate, &candidates);
      std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->order < b->order; });
      PreparedPtr prepared = Prepare(context, *shape);
      for (const OverlayFeature* candidate : candidates) {
        if (GEOSPreparedIntersects_r(context.Handle(), prepared.get(), candidate->shape.get()) != 1) continue;
        GeomPtr piece = PolygonalPart(
            context, Own(context, GEOSIntersection_r(context.Handle(), shape.get(), candidate->shape.get()),
                         "Intersection"));
        double area = 0;
        if (!piece || !GEOSArea_r(context.Handle(), piece.get(), &area) || area <= 0) continue;
        Row out = result.CreateRowBuffer();
        out.SetShape(WriteWkb(context, *piece));
        for (int i = inputFirst; i < inputClass->FieldCount(); ++i) out.Set(2 + i - inputFirst, row->Get(i));
        for (int i = 2; i < overlayClass->FieldCount(); ++i) out.Set(overlayOffset + i - 2, candidate->row.Get(i));
        insert->Insert(out);
      }
    }
    insert->Flush();
    CheckProgress(progress, 1.0, "Intersected");
  });
}

}  // namespace quaro::host::gdal
