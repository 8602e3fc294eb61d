#include "host/gdal/dissolve.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "host/gdal/dbf_numbers.h"
#include "host/gdal/raster/geos_handles.h"
#include "host/gdal/memory_output.h"
#include "host/gdal/overlay_support.h"
#include "host/gdal/parallel_read.h"
#include "host/gdal/raster/tabulation_bridge.h"
#include "host/gdal/raster/zone_shapes.h"
#include "host/gdal/shared_read.h"
#include "tabulation/parallel_windows.h"
#include "util/error.h"

namespace quaro::host::gdal {

using tabulation::ItemWorker;
using tabulation::RunParallel;
using tabulation::ThreadCount;
using tabulation::WorkerFactory;

namespace {

constexpr double kReadShare = 0.3;
constexpr double kMergeShare = 0.8;
constexpr std::size_t kGroupsPerItem = 256;
// The output's fields: object id, shape, key, then the extra fields.
constexpr int kKeyPosition = 2;
constexpr int kFirstExtraPosition = 3;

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

// The features that take part, in the layer's order.
using Members = FeatureColumns;

// Read by one cursor, as the layer gives them.
Members ReadMembers(IFeatureLayer& layer, bool selectedOnly, int keyPosition, const Progress& progress,
                    double total) {
  Members members;
  auto cursor = FeaturesOf(layer, selectedOnly);
  std::int64_t read = 0;
  while (const Row* row = cursor->Next()) {
    if (read++ % 4096 == 0) CheckProgress(progress, static_cast<double>(read) / total, "Reading polygons");
    if (row->Shape().IsEmpty()) continue;
    members.Add(row->Get(keyPosition), row->Shape(), row->Oid());
  }
  return members;
}

// One repair of a member, to be logged in the members' order.
struct Repair {
  std::size_t member;
  std::string what;
};

// The members in ascending key order, those of one key in the layer's
// order (the order their parts are unioned in).
std::vector<std::uint32_t> KeyOrder(const Members& members) {
  std::vector<std::uint32_t> order(members.Size());
  std::iota(order.begin(), order.end(), 0u);
  if (members.AllKeysWhole()) {
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      return members.WholeKey(a) < members.WholeKey(b);
    });
  } else {
    const KeyLess less;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return less(members.Key(a), members.Key(b)); });
  }
  return order;
}

// True when the two members' keys differ (b after a in key order).
bool KeyChanges(const Members& members, std::uint32_t a, std::uint32_t b) {
  if (members.AllKeysWhole()) return members.WholeKey(a) != members.WholeKey(b);
  return KeyLess()(members.Key(a), members.Key(b));
}

// A polygon or multipolygon of x and y only, as its binary says.
bool IsFlatPolygon(const Geometry& shape) {
  const std::vector<std::uint8_t>& wkb = shape.Wkb();
  if (wkb.size() < 5 || wkb[0] > 1) return false;
  std::uint32_t type = 0;
  std::memcpy(&type, wkb.data() + 1, sizeof type);
  if (wkb[0] == 0) type = __builtin_bswap32(type);  // big-endian binary
  return type == 3 || type == 6;
}

// What a key is written with: nothing (no polygon), its one feature's shape
// as it was read, or a polygon made here.
struct Outcome {
  bool asRead = false;
  std::unique_ptr<Geometry> made;
};

// The same per key in a byte; the polygons made are kept per item of
// keys, in key order, so that a million keys of one feature each cost
// little beyond their members.
enum class Written : std::uint8_t { Nothing, AsRead, Made };

// A key with one member keeps its shape as it was read when it is a plain
// ring (valid without asking GEOS) or GEOS reads it without repair as a
// valid, plain 2D (multi)polygon; otherwise it is repaired (and
// rewritten), as every member of a merged key is. The zone conversion
// measures the same polygons.
Outcome SingleShape(GeosContext& context, PlainRingTest& plainRing, const Geometry& shape, const RepairNotice& notice) {
  Outcome outcome;
  if (IsFlatPolygon(shape)) {
    if (plainRing.Holds(shape.Wkb())) {
      outcome.asRead = true;
      return outcome;
    }
    if (GeomPtr plain = TryReadWkb(context, shape)) {
      const int type = GEOSGeomTypeId_r(context.Handle(), plain.get());
      if ((type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) && !GEOSisEmpty_r(context.Handle(), plain.get()) &&
          GEOSisValid_r(context.Handle(), plain.get()) == 1) {
        outcome.asRead = true;
        return outcome;
      }
    }
  }
  if (GeomPtr polygon = ReadPolygon(context, shape, notice))
    outcome.made = std::make_unique<Geometry>(WriteWkb(context, *polygon));
  return outcome;
}

// The bytes of the longest text key: a GeoPackage's text holds any length,
// which the output's field then declares.
int WidestTextKey(const Members& members, const std::vector<std::uint32_t>& order,
                  const std::vector<std::uint32_t>& starts) {
  std::size_t widest = 0;
  for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
    const Value key = members.Key(order[starts[g]]);
    if (const auto* text = std::get_if<std::string>(&key)) widest = std::max(widest, text->size());
  }
  return static_cast<int>(widest);
}

}  // namespace

bool KeyLess::operator()(const Value& a, const Value& b) const {
  int rankA = Rank(a);
  int rankB = Rank(b);
  if (rankA != rankB) return rankA < rankB;
  if (rankA == 1) {
    // Whole numbers beyond 2^53 differ where their doubles would not.
    const auto* wholeA = std::get_if<std::int64_t>(&a);
    const auto* wholeB = std::get_if<std::int64_t>(&b);
    if (wholeA && wholeB) return *wholeA < *wholeB;
    return ValueToDouble(a) < ValueToDouble(b);
  }
  if (rankA == 2) return std::get<std::string>(a) < std::get<std::string>(b);
  return false;
}

FeatureClassPtr DissolveByField(IFeatureLayer& layer, const std::string& field, bool selectedOnly, IWorkspace& output,
                                const std::string& name, const DissolveFields& extra, int threads,
                                const Progress& progress, const std::shared_ptr<NoticeLog>& notices,
                                SharedRead* shared) {
  FeatureClassPtr source = RequireFeatureClass(layer);
  int keyPosition = source->FindField(field);
  if (keyPosition < 0) throw Error(errc::kHost, kErrorSource, "No field " + field + " in layer " + layer.Name());

  const double total = static_cast<double>(
      std::max<std::int64_t>(1, selectedOnly ? layer.SelectionCount() : source->FeatureCount()));
  // A selection is taken in the layer's order, as its cursor gives it.
  std::vector<std::int64_t> selection;
  if (selectedOnly) {
    selection = layer.SelectedOids();
    std::sort(selection.begin(), selection.end());
  }
  const Progress reading = ScaledProgress(0, kReadShare, progress);
  // The units the zone conversion read are taken as it read them.
  std::optional<Members> parallel = shared ? shared->Take(*source, keyPosition, selectedOnly ? &selection : nullptr)
                                           : std::nullopt;
  if (!parallel)
    parallel = ReadShapefileInParallel(*source, keyPosition, selectedOnly ? &selection : nullptr, threads, reading);
  Members members = parallel ? std::move(*parallel) : ReadMembers(layer, selectedOnly, keyPosition, reading, total);
  parallel.reset();

  // Keys in ascending order, each a run of members.
  const std::vector<std::uint32_t> order = KeyOrder(members);
  std::vector<std::uint32_t> starts;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (i == 0 || KeyChanges(members, order[i - 1], order[i])) starts.push_back(static_cast<std::uint32_t>(i));
  starts.push_back(static_cast<std::uint32_t>(order.size()));
  const std::size_t groups = starts.size() - 1;

  // Each key's polygon, merged on every thread; a key of one valid
  // feature keeps its shape as it was read, written from where it is held.
  std::vector<Written> written(groups, Written::Nothing);
  const int items = static_cast<int>((groups + kGroupsPerItem - 1) / kGroupsPerItem);
  std::vector<std::vector<Geometry>> made(static_cast<std::size_t>(items));
  std::vector<Repair> repairs;
  std::mutex repairsMutex;
  WorkerFactory factory = [&]() -> ItemWorker {
    auto context = std::make_shared<GeosContext>();
    auto plainRing = std::make_shared<PlainRingTest>();
    return [&, context, plainRing](int item) {
      const std::size_t first = static_cast<std::size_t>(item) * kGroupsPerItem;
      const std::size_t last = std::min(groups, first + kGroupsPerItem);
      std::vector<Geometry>& madeHere = made[static_cast<std::size_t>(item)];
      std::vector<Repair> local;
      for (std::size_t g = first; g < last; ++g) {
        const std::size_t begin = starts[g], end = starts[g + 1];
        std::size_t member = 0;
        const RepairNotice notice = [&](const std::string& what) { local.push_back({member, what}); };
        if (end - begin == 1) {
          member = order[begin];
          Outcome single = SingleShape(*context, *plainRing, members.Shape(member), notice);
          if (single.asRead) {
            written[g] = Written::AsRead;
          } else if (single.made) {
            written[g] = Written::Made;
            madeHere.push_back(std::move(*single.made));
          }
          continue;
        }
        std::vector<GeomPtr> parts;
        for (std::size_t i = begin; i < end; ++i) {
          member = order[i];
          if (GeomPtr polygon = ReadPolygon(*context, members.Shape(member), notice)) parts.push_back(std::move(polygon));
        }
        if (parts.empty()) continue;
        if (GeomPtr unioned = UnionOf(*context, parts)) {
          written[g] = Written::Made;
          madeHere.push_back(WriteWkb(*context, *unioned));
        }
      }
      if (!local.empty()) {
        std::lock_guard<std::mutex> lock(repairsMutex);
        repairs.insert(repairs.end(), local.begin(), local.end());
      }
    };
  };
  RunParallel(items, threads, factory, ProgressCheckOf(ScaledProgress(kReadShare, kMergeShare, progress), "Dissolving"));

  // Repairs are told in the layer's order, as the features were read.
  std::stable_sort(repairs.begin(), repairs.end(), [](const Repair& a, const Repair& b) { return a.member < b.member; });
  if (notices) {
    for (const Repair& repair : repairs)
      notices->Add("Layer " + layer.Name() + ", feature " + std::to_string(members.Oid(repair.member)) +
                   ": polygon " + repair.what);
  }

  std::vector<FieldDef> fields = OutputBaseFields(*source);
  FieldDef keyField = OutputFieldLike(source->Field(keyPosition));
  if (!extra.keyName.empty()) keyField.name = keyField.alias = extra.keyName;
  if (keyField.type == FieldType::Text) keyField.length = std::max(keyField.length, WidestTextKey(members, order, starts));
  fields.push_back(keyField);
  fields.insert(fields.end(), extra.fields.begin(), extra.fields.end());
  // A shapefile's extra number fields (with decimals) are written after its
  // records, in bulk (dbf_numbers.h): the records leave them null.
  std::vector<int> laterNumbers;
  if (extra.fill && WritesThroughMemory(output, name)) {
    for (std::size_t f = 0; f < extra.fields.size(); ++f)
      if (extra.fields[f].type == FieldType::Double && extra.fields[f].scale > 0)
        laterNumbers.push_back(kFirstExtraPosition + static_cast<int>(f));
  }
  std::vector<std::uint32_t> recordGroups;  // the key of each record written, by its group
  auto fillNumbers = [&](const std::string& dbfPath) {
    // A field's place among the table's attributes: the object id and the shape are none.
    std::vector<int> attributes;
    auto isAttribute = [](const FieldDef& f) { return f.type != FieldType::ObjectId && f.type != FieldType::Geometry; };
    for (int position : laterNumbers)
      attributes.push_back(static_cast<int>(std::count_if(fields.begin(), fields.begin() + position, isAttribute)));
    const int fieldCount = static_cast<int>(fields.size());
    FillDbfNumbers(
        dbfPath, attributes, recordGroups.size(),
        [&](std::size_t record, std::vector<std::optional<double>>& values) {
          Row row(fieldCount);
          extra.fill(members.Key(order[starts[recordGroups[record]]]), row);
          for (std::size_t f = 0; f < laterNumbers.size(); ++f) {
            const Value& value = row.Get(laterNumbers[f]);
            if (!IsNull(value)) values[f] = ValueToDouble(value);
          }
        },
        threads);
  };
  return WriteOutputThroughMemory(
      output, name, fields,
      [&](IFeatureClass& result) {
        auto insert = result.Insert(true);
        std::size_t nextMade = 0;
        for (std::size_t g = 0; g < groups; ++g) {
          if (g % 4096 == 0)
            CheckProgress(progress,
                          kMergeShare + (1 - kMergeShare) * static_cast<double>(g) / static_cast<double>(groups),
                          "Writing the units");
          if (g % kGroupsPerItem == 0) {
            if (g > 0) std::vector<Geometry>().swap(made[g / kGroupsPerItem - 1]);
            nextMade = 0;
          }
          // The members' shapes go as their keys are written (in the layer's
          // order when the keys ascend in it, as they commonly do).
          auto release = [&] {
            for (std::size_t i = starts[g]; i < starts[g + 1]; ++i) members.Release(order[i]);
          };
          if (written[g] == Written::Nothing) {
            release();
            continue;
          }
          const Value key = members.Key(order[starts[g]]);
          Row out = result.CreateRowBuffer();
          out.SetShape(written[g] == Written::AsRead ? members.Shape(order[starts[g]])
                                                     : std::move(made[g / kGroupsPerItem][nextMade++]));
          release();
          out.Set(kKeyPosition, key);
          if (extra.fill) extra.fill(key, out);
          for (int position : laterNumbers) out.Set(position, Value());
          const std::int64_t oid = insert->Insert(out);
          if (!laterNumbers.empty()) recordGroups.push_back(static_cast<std::uint32_t>(g));
          if (extra.written) extra.written(key, oid);
        }
        insert->Flush();
        CheckProgress(progress, 1.0, "Dissolved");
      },
      laterNumbers.empty() ? std::function<void(const std::string&)>() : fillNumbers);
}

}  // namespace quaro::host::gdal
