// The units' read that the zone conversion keeps for the dissolve: what the
// dissolve takes is what its own read of the shapefile gives, and nothing
// is taken that may differ from the file (a changed file, another
// selection, a second take).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/gdal/gdal_data_source.h"
#include "host/gdal/parallel_read.h"
#include "host/gdal/shared_read.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Above the count from which a shapefile is read in slices.
constexpr int kFeatures = 5000;

std::string Square(double x, double y, double size) {
  auto corner = [](double cx, double cy) { return std::to_string(cx) + " " + std::to_string(cy); };
  return corner(x, y) + "," + corner(x + size, y) + "," + corner(x + size, y + size) + "," + corner(x, y + size) +
         "," + corner(x, y);
}

// Squares with a number and a text key, keys repeating and out of order;
// every 11th without key, every 13th without shape.
fs::path WriteUnits(const TempDir& dir) {
  std::vector<test::OgrFeatureSpec> features;
  for (int i = 0; i < kFeatures; ++i) {
    std::string wkt = "POLYGON ((" + Square((i % 100) * 10.0, (i / 100) * 10.0, 8) + "))";
    if (i % 13 == 0) wkt.clear();
    const std::int64_t key = (i * 7919) % 3700;
    test::OgrValue number(key), text("unit " + std::to_string(key));
    if (i % 11 == 0) number = text = std::monostate{};
    features.push_back({wkt, {number, text}});
  }
  const fs::path path = dir / "units.shp";
  test::WriteOgrLayer(path, "ESRI Shapefile", "units", wkbPolygon, 0, {{"NUM", OFTInteger, 9}, {"NAME", OFTString, 12}},
                      features);
  return path;
}

// The read a zone conversion makes, kept.
void ReadAndKeep(SharedRead& shared, IFeatureClass& units, const std::vector<std::int64_t>* selection) {
  int slices = 0;
  std::atomic<std::size_t> rows{0};  // taken on the slices' threads
  ASSERT_TRUE(shared.ReadSlices(
      units, selection, 4, NoProgress(), "Reading zone features", [&](int count) { slices = count; },
      [&](int, const Row&) { ++rows; }));
  EXPECT_GT(slices, 1);  // read in slices indeed, the only reads that are kept
  EXPECT_EQ(rows.load(), selection ? selection->size() : static_cast<std::size_t>(kFeatures));
}

void ExpectSameMembers(const FeatureColumns& taken, const FeatureColumns& read) {
  ASSERT_EQ(taken.Size(), read.Size());
  EXPECT_EQ(taken.AllKeysWhole(), read.AllKeysWhole());
  for (std::size_t i = 0; i < read.Size(); ++i) {
    if (taken.Key(i) != read.Key(i) || taken.Oid(i) != read.Oid(i) || taken.Shape(i).Wkb() != read.Shape(i).Wkb()) {
      ADD_FAILURE() << "feature " << i << " (object id " << read.Oid(i) << ") differs";
      return;
    }
  }
}

TEST(SharedRead, TheDissolveTakesWhatItsOwnReadGives) {
  struct Case {
    const char* name;
    const char* field;
    bool selected;
  };
  for (const Case& c : {Case{"number keys", "NUM", false}, Case{"text keys", "NAME", false},
                        Case{"a selection", "NUM", true}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FeatureClassPtr units = OpenFeatureClass(WriteUnits(dir).string());
    std::vector<std::int64_t> selection;
    if (c.selected)
      for (std::int64_t oid = 1; oid < kFeatures; oid += 3) selection.push_back(oid);
    const std::vector<std::int64_t>* chosen = c.selected ? &selection : nullptr;
    const int key = units->FindField(c.field);

    SharedRead shared;
    ReadAndKeep(shared, *units, chosen);
    std::optional<FeatureColumns> taken = shared.Take(*units, key, chosen);
    ASSERT_TRUE(taken.has_value());
    std::optional<FeatureColumns> read = ReadShapefileInParallel(*units, key, chosen, 4, NoProgress());
    ASSERT_TRUE(read.has_value());
    // 5000 features, 385 without shape (every 13th); a third of them when selected.
    EXPECT_EQ(read->Size(), c.selected ? 1539u : 4615u);
    ExpectSameMembers(*taken, *read);
    EXPECT_FALSE(shared.Take(*units, key, chosen).has_value()) << "taken twice";
  }
}

TEST(SharedRead, NothingIsTakenThatMayDifferFromTheFile) {
  TempDir dir;
  const fs::path path = WriteUnits(dir);
  FeatureClassPtr units = OpenFeatureClass(path.string());
  const int key = units->FindField("NUM");
  const std::vector<std::int64_t> some = {1, 2, 3, 4000};
  const std::vector<std::int64_t> others = {1, 2, 3, 4001};
  struct Case {
    const char* name;
    const std::vector<std::int64_t>* kept;
    const std::vector<std::int64_t>* asked;
    bool touchTable;
  };
  for (const Case& c : {Case{"the whole layer kept, a selection asked", nullptr, &some, false},
                        Case{"a selection kept, the whole layer asked", &some, nullptr, false},
                        Case{"another selection asked", &some, &others, false},
                        Case{"the table changed after the read", nullptr, nullptr, true}}) {
    SCOPED_TRACE(c.name);
    SharedRead shared;
    ReadAndKeep(shared, *units, c.kept);
    if (c.touchTable) {
      const fs::path table = fs::path(path).replace_extension(".dbf");
      fs::last_write_time(table, fs::last_write_time(table) + std::chrono::hours(1));
    }
    EXPECT_FALSE(shared.Take(*units, key, c.asked).has_value());
  }
}

}  // namespace
}  // namespace quaro::host::gdal
