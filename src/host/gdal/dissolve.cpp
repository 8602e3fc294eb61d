#include "host/gdal/dissolve.h"

#include <map>
#include <vector>

#include "host/gdal/geos_handles.h"
#include "host/gdal/overlay_support.h"
#include "util/error.h"

namespace quaro::host::gdal {

namespace {

int Rank(const Value& value) {
  if (IsNull(value)) return 0;
  if (std::holds_alternative<std::string>(value)) return 2;
  return 1;
}

GeomPtr UnionOf(GeosContext& context, std::vector<GeomPtr>& parts) {
  if (parts.size() == 1) return std::move(parts.front());
  GeomPtr collection = MakeCollection(context, GEOS_GEOMETRYCOLLECTION, std::move(parts));
  return PolygonalPart(context, Own(context, GEOSUnaryUnion_r(context.Handle(), collection.get()), "Union"));
}

}  // namespace

bool KeyLess::operator()(const Value& a, const Value& b) const {
  int rankA = Rank(a);
  int rankB = Rank(b);
  if (rankA != rankB) return rankA < rankB;
  if (rankA == 1) return ValueToDouble(a) < ValueToDouble(b);
  if (rankA == 2) return std::get<std::string>(a) < std::get<std::string>(b);
  return false;
}

FeatureClassPtr DissolveByField(IFeatureLayer& layer, const std::string& field, bool selectedOnly, IWorkspace& output,
                                const std::string& name, const Progress& progress,
                                const std::shared_ptr<NoticeLog>& notices) {
  FeatureClassPtr source = RequireFeatureClass(layer);
  int keyPosition = source->FindField(field);
  if (keyPosition < 0) throw Error(errc::kHost, kErrorSource, "No field " + field + " in layer " + layer.Name());

  GeosContext context;
  std::map<Value, std::vector<GeomPtr>, KeyLess> groups;
  double total = static_cast<double>(std::max<std::int64_t>(
      1, selectedOnly ? layer.SelectionCount() : source->FeatureCount()));
  std::int64_t oid = -1;
  RepairNotice notice = NoticeFor(notices, layer.Name(), oid);
  auto cursor = FeaturesOf(layer, selectedOnly);
  std::int64_t read = 0;
  while (const Row* row = cursor->Next()) {
    if (read++ % 256 == 0) CheckProgress(progress, 0.5 * static_cast<double>(read) / total, "Reading polygons");
    oid = row->Oid();
    GeomPtr polygon = ReadPolygon(context, row->Shape(), notice);
    if (polygon) groups[row->Get(keyPosition)].push_back(std::move(polygon));
  }

  std::vector<FieldDef> fields = OutputBaseFields(*source);
  fields.push_back(OutputFieldLike(source->Field(keyPosition)));
  return WriteOutput(output, name, fields, [&](IFeatureClass& result) {
    auto insert = result.Insert(true);
    double done = 0;
    for (auto& [value, parts] : groups) {
      CheckProgress(progress, 0.5 + 0.5 * done++ / static_cast<double>(groups.size()), "Dissolving");
      GeomPtr merged = UnionOf(context, parts);
      if (!merged) continue;
      Row out = result.CreateRowBuffer();
      out.SetShape(WriteWkb(context, *merged));
      out.Set(2, value);
      insert->Insert(out);
    }
    insert->Flush();
    CheckProgress(progress, 1.0, "Dissolved");
  });
}

}  // namespace quaro::host::gdal
