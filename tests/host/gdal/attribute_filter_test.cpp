// The user's attribute filter: one OGR SQL expression, meaning the same for
// a shapefile and a GeoPackage, where SQLite would otherwise read a
// GeoPackage's filter as it is (its LIKE ignores case, it runs UNIONs,
// subqueries and its own functions); and a long evaluation stops when asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "host/gdal/attribute_filter_selection.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<test::OgrFeatureSpec> Sheds() {
  std::vector<test::OgrFeatureSpec> sheds;
  const char* names[] = {"alpha", "Beta", "gamma", "delta"};
  for (int i = 0; i < 4; ++i) {
    const std::string x0 = std::to_string(20 * i), x1 = std::to_string(20 * i + 10);
    sheds.push_back({"POLYGON((" + x0 + " 0," + x1 + " 0," + x1 + " 10," + x0 + " 10," + x0 + " 0))",
                     {std::int64_t{i + 1}, std::string(names[i])}});
  }
  return sheds;
}

class AttributeFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<test::OgrFieldSpec> fields{{"UID", OFTInteger, 9}, {"NAME", OFTString, 20}};
    test::WriteOgrLayer(shp_, "ESRI Shapefile", "sheds", wkbPolygon, 26918, fields, Sheds());
    test::WriteOgrLayer(gpkg_, "GPKG", "sheds", wkbPolygon, 26918, fields, Sheds());
  }

  // The UIDs of the selected features: the FIDs of the two formats differ.
  std::set<std::int64_t> Selected(const fs::path& file, const std::string& where) {
    const std::vector<std::int64_t> fids = SelectByAttributeFilter(file.string(), where);
    std::set<std::int64_t> uids;
    const std::int64_t first = file.extension() == ".gpkg" ? 1 : 0;
    for (std::int64_t fid : fids) uids.insert(fid - first + 1);  // UID i+1 is the i-th feature written
    return uids;
  }

  std::string Refusal(const fs::path& file, const std::string& where) {
    try {
      SelectByAttributeFilter(file.string(), where);
    } catch (const Error& error) {
      return error.description();
    }
    return "(selected)";
  }

  TempDir dir_;
  fs::path shp_ = dir_ / "sheds.shp";
  fs::path gpkg_ = dir_ / "sheds.gpkg";
};

TEST_F(AttributeFilter, AFilterSelectsTheSameFeaturesFromAShapefileAndAGeoPackage) {
  struct Case {
    std::string where;
    std::set<std::int64_t> uids;
  };
  // OGR SQL's LIKE tells case apart (ILIKE does not); SQLite's does not.
  const Case cases[] = {
      {"UID > 2", {3, 4}},
      {"NAME LIKE 'b%'", {}},
      {"NAME LIKE 'B%'", {2}},
      {"NAME ILIKE 'b%'", {2}},
      {"NAME = 'gamma' OR UID IN (1, 4)", {1, 3, 4}},
      {"SUBSTR(NAME, 1, 1) = 'd'", {4}},
      {"CAST(UID AS character(3)) = '2'", {2}},
      {"NAME <> 'gamma' AND NOT NAME LIKE '%a%a'", {2, 4}},
      {"FID IN (1, 2)", {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // A GeoPackage numbers its features from 1, a shapefile from 0: FID 1 and 2 differ.
    if (c.where.rfind("FID", 0) == 0) {
      EXPECT_EQ(Selected(shp_, c.where), c.uids);
      EXPECT_EQ(Selected(gpkg_, c.where), (std::set<std::int64_t>{1, 2}));
      continue;
    }
    EXPECT_EQ(Selected(shp_, c.where), c.uids);
    EXPECT_EQ(Selected(gpkg_, c.where), c.uids);
  }
}

TEST_F(AttributeFilter, AnythingButOneOgrSqlExpressionIsRefusedAndTheFileIsLeftAsItWas) {
  std::ifstream before(gpkg_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(before), std::istreambuf_iterator<char>()};
  struct Case {
    std::string where, said;
  };
  const Case cases[] = {
      {"UID = 1 UNION SELECT * FROM sheds", "Invalid filter: SQL Expression Parsing Error"},
      {"1=1; DROP TABLE sheds", "Invalid filter: SQL Expression Parsing Error"},
      {"UID IN (SELECT UID FROM sheds)", "Invalid filter: SQL Expression Parsing Error"},
      {"UID > 1 ORDER BY UID", "Invalid filter: SQL Expression Parsing Error"},
      // SQLite's functions, named: OGR SQL's parser would only say "syntax error".
      {"length(NAME) > 4", "Invalid filter: length() is not a function of OGR SQL"},
      {"random () > 0", "Invalid filter: random() is not a function of OGR SQL"},
      {"UID = 1 OR typeof(UID) = 'integer'", "Invalid filter: typeof() is not a function of OGR SQL"},
      {"NOSUCH = 1", "Invalid filter: \"NOSUCH\" not recognised as an available field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    for (const fs::path& file : {shp_, gpkg_}) {
      const std::string said = Refusal(file, c.where);
      EXPECT_EQ(said.rfind(c.said, 0), 0u) << file << ": " << said;
    }
  }
  // Words in quotes are text and field names, never calls.
  EXPECT_EQ(Selected(gpkg_, "NAME <> 'length(x)' AND \"NAME\" <> 'random()'"), (std::set<std::int64_t>{1, 2, 3, 4}));
  std::ifstream after(gpkg_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), bytes);
  EXPECT_EQ(Selected(gpkg_, "UID > 0").size(), 4u);
}

TEST_F(AttributeFilter, ALongEvaluationStopsWhenTheProgressAsksIt) {
  // 2000 features whose text makes each LIKE below backtrack at length.
  const fs::path notes = dir_ / "notes.gpkg";
  std::vector<test::OgrFeatureSpec> features;
  for (int i = 0; i < 2000; ++i) features.push_back({"POINT(0 0)", {std::int64_t{i}, std::string(200, 'a')}});
  test::WriteOgrLayer(notes, "GPKG", "notes", wkbPoint, 26918, {{"UID", OFTInteger, 9}, {"NOTE", OFTString, 0}},
                      features);
  int asked = 0;
  const Progress stopSoon = [&](double, std::string_view) { return ++asked < 3; };
  try {
    SelectByAttributeFilter(notes.string(), "NOTE LIKE '%a%a%b'", stopSoon);
    ADD_FAILURE() << "went through the layer";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), errc::kCancelled);
  }
  EXPECT_EQ(asked, 3);
  // Asked all along, to the end, when it never stops.
  std::vector<double> fractions;
  const Progress record = [&](double fraction, std::string_view) {
    fractions.push_back(fraction);
    return true;
  };
  EXPECT_EQ(SelectByAttributeFilter(notes.string(), "UID >= 1990", record).size(), 10u);
  EXPECT_GE(fractions.size(), 2000u / 16);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);
}

}  // namespace
}  // namespace quaro::host::gdal
