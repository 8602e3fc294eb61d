/*
 * Cuts the polygons of one layer by those of another and writes the pieces as a new feature class.
 * The overlay is read into memory and indexed in a tree; input features are then read one by one,
 * cut against the overlay features near them, and their pieces collected. Writing waits until all
 * pieces are known, because a later input feature can still take area from an earlier one's piece.
 * Pieces point into the overlay vector and index the kept input rows, so neither may be reordered,
 * nor the overlay vector resized, once cutting has begun.
 */
#include "host/gdal/intersect.h"

#include <algorithm>
#include <vector>

#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/overlay_support.h"
#include "host/gdal/shapefile_field_names.h"

namespace quaro::host::gdal {

namespace {

// Cutting moves the progress from 0 to 0.8; the rest is left for settling overlaps and writing.
constexpr double kCutShare = 0.8;

struct OverlayFeature {
  GeomPtr shape;
  Row row;
  // Position in the vector ReadOverlay returns. It is both the sort key of the candidates and the
  // group number in GiveOverlapsToTheLater, so it counts kept features: if the second of three has
  // no polygon, the orders are 0 and 1.
  std::size_t order = 0;
};

// Where one input feature meets one overlay feature.
struct Piece {
  std::size_t input;  // into the input rows that have pieces
  const OverlayFeature* overlay;
  GeomPtr shape;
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

// Where pieces of one overlay feature overlap (their interiors meet), the
// piece of the later input feature keeps the overlap; the input rows whose
// pieces lost area so are marked.
void GiveOverlapsToTheLater(GeosContext& context, std::vector<Piece>& pieces, std::size_t overlays,
                            std::vector<bool>& lostArea) {
  const GEOSContextHandle_t handle = context.Handle();
  // Pieces are compared within one overlay feature only: where overlay polygons themselves
  // overlap, their pieces may too. Filled by rising index, a group keeps the input's order: pieces
  // 0 to 3 on overlay features 0, 1, 0, 1 give the groups {0, 2} and {1, 3}.
  std::vector<std::vector<std::size_t>> byOverlay(overlays);
  for (std::size_t i = 0; i < pieces.size(); ++i) byOverlay[pieces[i].overlay->order].push_back(i);
  for (const std::vector<std::size_t>& group : byOverlay) {
    // A piece is cut at its own turn, so the later ones it is compared with are still whole. Where
    // A, B and C share an area, A gives it up to B and C, B then to C, and C, the last, is left
    // uncut.
    for (std::size_t a = 0; a + 1 < group.size(); ++a) {
      Piece& piece = pieces[group[a]];
      PreparedPtr prepared = Prepare(context, *piece.shape);
      std::vector<GeomPtr> later;
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        const GEOSGeometry* other = pieces[group[b]].shape.get();
        if (!other) continue;
        // Polygons that share just an edge or a corner intersect too; Touches sorts them out, as
        // they have no area in common. GEOS answers 2 on an error, hence the comparisons with 1.
        if (GEOSPreparedIntersects_r(handle, prepared.get(), other) == 1 &&
            GEOSPreparedTouches_r(handle, prepared.get(), other) != 1)
          later.push_back(Own(context, GEOSGeom_clone_r(handle, other), "Copying a polygon"));
      }
      if (later.empty()) continue;
      // The prepared geometry refers to piece.shape, which is replaced below, so it must go first.
      prepared.reset();
      GeomPtr covered = MakeCollection(context, GEOS_GEOMETRYCOLLECTION, std::move(later));
      // The later pieces may overlap one another; merged into one shape, they need a single
      // difference.
      covered = Own(context, GEOSUnaryUnion_r(handle, covered.get()), "Union");
      piece.shape =
          PolygonalPart(context, Own(context, GEOSDifference_r(handle, piece.shape.get(), covered.get()), "Difference"));
      // Marked also when the piece is covered whole and no polygon is left of it; the writing step
      // skips such a piece.
      lostArea[piece.input] = true;
    }
  }
}

}  // namespace

FeatureClassPtr IntersectLayers(IFeatureLayer& input, IFeatureLayer& overlay, IWorkspace& output,
                                const std::string& name, const Progress& progress,
                                const std::shared_ptr<NoticeLog>& notices, std::vector<std::int64_t>* overlapped) {
  FeatureClassPtr inputClass = RequireFeatureClass(input);
  FeatureClassPtr overlayClass = RequireFeatureClass(overlay);

  // Each attribute is named as a shapefile stores it, and a name taken
  // already (a name both layers hold, or two long names that shorten alike)
  // takes its "_1" form: no field may hide another.
  std::vector<FieldDef> fields = OutputBaseFields(*inputClass);
  std::vector<std::string> given;
  std::vector<std::string> taken = {fields[0].name, fields[1].name};
  // Source names collect in given and final names in taken, so the order of the calls decides who
  // keeps a plain name: the input's fields come first. An overlay field also gets its final name
  // as alias.
  auto add = [&](const FieldDef& source, bool overlay) {
    FieldDef field = OutputFieldLike(source);
    const std::string name = ClashFreeFieldName(ShapefileFieldName(field.name, given), taken);
    given.push_back(field.name);
    if (overlay) field.alias = name;
    field.name = name;
    taken.push_back(name);
    fields.push_back(field);
  };
  const int inputFirst = 2;  // after the object id and the shape
  for (int i = inputFirst; i < inputClass->FieldCount(); ++i) add(inputClass->Field(i), false);
  // With an input of 5 fields (object id, shape, 3 attributes) the offset is 5, so overlay fields
  // 2 and 3 are written to 5 and 6.
  const int overlayOffset = static_cast<int>(fields.size());
  for (int i = 2; i < overlayClass->FieldCount(); ++i) add(overlayClass->Field(i), true);

  // Declared before the shapes and the tree, so that it is destroyed after them: they are freed
  // through its handle.
  GeosContext context;
  std::vector<OverlayFeature> overlayFeatures = ReadOverlay(context, overlay, notices);
  // The tree stores the addresses of the overlay features, not copies, and takes no more of them
  // after its first query.
  TreePtr tree(GEOSSTRtree_create_r(context.Handle(), 10), {context.Handle()});
  for (OverlayFeature& feature : overlayFeatures) GEOSSTRtree_insert_r(context.Handle(), tree.get(), feature.shape.get(), &feature);

  // The pieces in the input's order, each input feature's in the overlay's.
  std::vector<Piece> pieces;
  std::vector<Row> inputRows;  // of the input features with pieces
  // At least 1, so that an empty input divides by no zero.
  const double total = static_cast<double>(std::max<std::int64_t>(1, inputClass->FeatureCount()));
  std::int64_t oid = -1;
  RepairNotice notice = NoticeFor(notices, input.Name(), oid);
  auto cursor = inputClass->Search();
  std::int64_t read = 0;
  while (const Row* row = cursor->Next()) {
    // Reported at the 1st, 65th, 129th feature and so on; of 128 features the 65th gives 0.8 * 65
    // / 128, about 0.41.
    if (read++ % 64 == 0) CheckProgress(progress, kCutShare * static_cast<double>(read) / total, "Intersecting");
    oid = row->Oid();
    GeomPtr shape = ReadPolygon(context, row->Shape(), notice);
    if (!shape) continue;
    std::vector<const OverlayFeature*> candidates;
    GEOSSTRtree_query_r(context.Handle(), tree.get(), shape.get(), &CollectCandidate, &candidates);
    // The tree compares bounding boxes only and answers in an order of its own; sorting restores
    // the overlay's order, and the exact test follows below.
    std::sort(candidates.begin(), candidates.end(), [](auto* a, auto* b) { return a->order < b->order; });
    PreparedPtr prepared = Prepare(context, *shape);
    const std::size_t before = pieces.size();
    for (const OverlayFeature* candidate : candidates) {
      if (GEOSPreparedIntersects_r(context.Handle(), prepared.get(), candidate->shape.get()) != 1) continue;
      GeomPtr piece = PolygonalPart(
          context, Own(context, GEOSIntersection_r(context.Handle(), shape.get(), candidate->shape.get()),
                       "Intersection"));
      // Shapes that meet just along a line or at a point leave no polygon and add no piece. The
      // index is the one this row gets below, when it is kept: if the second of three input
      // features has no piece, the third gets index 1.
      if (piece) pieces.push_back({inputRows.size(), candidate, std::move(piece)});
    }
    if (pieces.size() > before) inputRows.push_back(*row);
  }
  std::vector<bool> lostArea(inputRows.size(), false);
  GiveOverlapsToTheLater(context, pieces, overlayFeatures.size(), lostArea);
  if (overlapped) {
    for (std::size_t i = 0; i < inputRows.size(); ++i)
      if (lostArea[i]) overlapped->push_back(inputRows[i].Oid());
    // Ids the caller had in the vector already stay and are sorted in with the new ones.
    std::sort(overlapped->begin(), overlapped->end());
  }

  return WriteOutput(output, name, fields, [&](IFeatureClass& result) {
    auto insert = result.Insert(true);
    for (const Piece& piece : pieces) {
      double area = 0;
      // Leaves out pieces lost whole to later features, those without area and those whose area
      // GEOS can't compute.
      if (!piece.shape || !GEOSArea_r(context.Handle(), piece.shape.get(), &area) || area <= 0) continue;
      const Row& row = inputRows[piece.input];
      Row out = result.CreateRowBuffer();
      out.SetShape(WriteWkb(context, *piece.shape));
      for (int i = inputFirst; i < inputClass->FieldCount(); ++i) out.Set(2 + i - inputFirst, row.Get(i));
      for (int i = 2; i < overlayClass->FieldCount(); ++i) out.Set(overlayOffset + i - 2, piece.overlay->row.Get(i));
      insert->Insert(out);
    }
    // The insert cursor was opened buffered, so its rows are flushed before the work is reported
    // as done.
    insert->Flush();
    CheckProgress(progress, 1.0, "Intersected");
  });
}

}  // namespace quaro::host::gdal
