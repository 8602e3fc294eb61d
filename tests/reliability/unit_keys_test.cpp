// `quaro run` on the keys users have: scenario layers holding a field named
// like the unit field (in another case, shortened alike, or "AREA") with
// another unit's value, numbers wider than 32 bits, and keys wider than a
// shapefile holds. Every figure is counted by hand from make_fixtures.py's
// grid: classes in 5 x 5 blocks of 30 m cells (0.09 ha each); the first unit
// holds 16 cells of class 11, 32 of 21 and 16 of 22, the second 25, 30 and
// 9; each scenario covers 9 cells of class 11 in the first unit only.

#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "host/gdal/gdal_handles.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

// (unit, class value) -> land area, in hectares.
using ClassAreas = std::map<std::pair<std::string, int>, double>;

// Areas of the two units without a scenario, at 0.09 ha a cell: 16 cells give 1.44, 32 give 2.88,
// 25 give 2.25, 30 give 2.70 and 9 give 0.81. Either unit has 64 cells, 5.76 ha in all.
ClassAreas PlainAreas(const std::string& first, const std::string& second) {
  return {{{first, 11}, 1.44}, {{first, 21}, 2.88}, {{first, 22}, 1.44},
          {{second, 11}, 2.25}, {{second, 21}, 2.70}, {{second, 22}, 0.81}};
}

// The first unit's 9 cells of class 11 become class 21; the second unit is untouched.
ClassAreas AreasWithScenario(const std::string& first, const std::string& second) {
  ClassAreas areas = PlainAreas(first, second);
  // 16 - 9 = 7 cells of class 11 are left, 0.63 ha, and 32 + 9 = 41 cells are now class 21, 3.69
  // ha. The unit's total doesn't change.
  areas[{first, 11}] = 0.63;
  areas[{first, 21}] = 3.69;
  return areas;
}

// The land areas of a CSV class table (no field of it is quoted here).
ClassAreas CsvAreas(const fs::path& csv) {
  // Column 0 is the unit, 1 the class value and 3 the area. The map orders its entries by unit and
  // then by class, whatever the order of the rows.
  ClassAreas areas;
  std::istringstream lines(ReadFile(csv));
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    // getline splits at the line feed, so a line ending in CR LF still carries its CR, which would
    // end up in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // A blank or short line is passed over. Text that isn't a number in column 1 or 3 makes stoi
    // or stod throw, which fails the test.
    if (fields.size() >= 4) areas[{fields[0], std::stoi(fields[1])}] = std::stod(fields[3]);
  }
  return areas;
}

// Equal sizes and every expected key found together mean that the two maps have the same keys, so
// an extra unit or class fails as well as a missing one. A failed ASSERT leaves this function but
// not the test that called it.
void ExpectAreas(const ClassAreas& actual, const ClassAreas& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [unitClass, area] : expected) {
    SCOPED_TRACE(unitClass.first + " class " + std::to_string(unitClass.second));
    // Has to come before at(), which throws on a missing key.
    ASSERT_TRUE(actual.count(unitClass));
    EXPECT_NEAR(actual.at(unitClass), area, 1e-9);
  }
}

// A layer's field values as OGR prints them, with each field's type and width.
struct OgrTable {
  // The three lists run in field order, and each row holds its values in that same order, so one
  // index serves for all of them.
  std::vector<std::string> names, types;
  std::vector<int> widths;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> Column(const std::string& name) const {
    std::vector<std::string> values;
    const auto at = std::find(names.begin(), names.end(), name);
    // The marker makes a comparison fail with the missing name in its output, where an empty list
    // could pass for a layer without rows.
    if (at == names.end()) return {"<no field " + name + ">"};
    for (const auto& row : rows) values.push_back(row[static_cast<std::size_t>(at - names.begin())]);
    return values;
  }
};

// A file or layer that can't be opened gives an empty table instead of an error. Callers that
// index names, types or widths first have to check that they aren't empty.
OgrTable ReadTable(const fs::path& path, const std::string& layerName = "") {
  GDALAllRegister();
  OgrTable table;
  const host::gdal::GdalDatasetPtr source(
      GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!source) return table;
  OGRLayerH layer = layerName.empty() ? GDALDatasetGetLayer(source.get(), 0)
                                      : GDALDatasetGetLayerByName(source.get(), layerName.c_str());
  if (!layer) return table;
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
    OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, i);
    table.names.push_back(OGR_Fld_GetNameRef(field));
    table.types.push_back(OGR_GetFieldTypeName(OGR_Fld_GetType(field)));
    table.widths.push_back(OGR_Fld_GetWidth(field));
  }
  OGR_L_ResetReading(layer);
  while (host::gdal::OgrFeaturePtr feature{OGR_L_GetNextFeature(layer)}) {
    // The reference stays valid while the row is filled, since the next row isn't added before the
    // next feature.
    std::vector<std::string>& row = table.rows.emplace_back();
    // A null value comes back as empty text, so a table doesn't tell the two apart.
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) row.push_back(OGR_F_GetFieldAsString(feature.get(), i));
  }
  return table;
}

// Takes a copy to sort, so the caller's column keeps its row order. The tests compare sorted keys
// and so don't depend on the order in which the units are written.
std::vector<std::string> Sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

// Adds to the fixture a command line with a unit field other than UID, over the shared lc.tif.
class UnitKeys : public RunFixture {
 protected:
  std::vector<std::string> Args(const std::string& analysis, const std::string& field, const std::string& out,
                                const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = RunArgs(Geo(analysis), Geo("lc.tif"), extra, out);
    // Matches whole arguments equal to UID, so a path or file name that merely contains the
    // letters is left alone. It also covers the extra arguments: a UID meant for another option
    // there would be changed too.
    std::replace(args.begin(), args.end(), std::string("UID"), field);  // the --field value
    return args;
  }
};

TEST_F(UnitKeys, AScenarioChangesOnlyTheUnitUnderItWhateverFieldsItHolds) {
  // A shapefile holds field names of at most 10 characters. WATERSHED_CODE and WATERSHED_NAME both
  // shorten to WATERSHED_, so the second becomes WATERSHE_1, the name that the long_keys.shp case
  // asks for. The last two members are the keys of the first and second unit as text.
  struct Case {
    std::string analysis, field, scenario, first, second;
  } cases[] = {
      {"units.shp", "UID", "scenario_uid_lower.shp", "1", "2"},  // "uid" = 2 beside "UID"
      {"units.shp", "UID", "scenario_uid_same.shp", "1", "2"},   // "UID" = 2
      {"units.shp", "UID", "scenario_uid.gpkg", "1", "2"},
      {"long_keys.gpkg", "WATERSHED_CODE", "scenario_long.gpkg", "1", "2"},
      {"long_keys.gpkg", "WATERSHED_NAME", "scenario_long.shp", "north", "south"},
      {"long_keys.shp", "WATERSHE_1", "scenario_long.gpkg", "north", "south"},
      {"units_area_key.shp", "AREA", "scenario_other.shp", "north", "south"},
      {"hucs.shp", "HUC12", "scenario_huc.shp", "20402060105", "20402060106"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " " + c.field + " with " + c.scenario);
    const std::string out = "scenario" + std::to_string(n) + ".shp";
    // The number goes up here, after the output name has used it, so a case's shapefile and class
    // table share a number and no case overwrites another's files.
    const fs::path table = OutFolder() / ("classes" + std::to_string(n++) + ".csv");
    // The =21 after the scenario file gives the class that its area takes on.
    const QuaroResult run =
        RunQuaro(Args(c.analysis, c.field, out, {"--scenario", Geo(c.scenario) + "=21", "--class-table", table.string()}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectAreas(CsvAreas(table), AreasWithScenario(c.first, c.second));
    const OgrTable result = ReadTable(Out(out));
    ASSERT_FALSE(result.names.empty());
    // The unit field is the first of the output, whatever name the shapefile gives it.
    EXPECT_EQ(Sorted(result.Column(result.names[0])), Sorted({c.first, c.second}));
    // Either unit has 64 cells of 0.09 ha, 5.76 ha. The scenario moves cells between classes and
    // so leaves the total as it was.
    EXPECT_EQ(result.Column("TotHects"), (std::vector<std::string>{"5.760000", "5.760000"}));
  }
}

TEST_F(UnitKeys, NumbersWiderThan32BitsStayWholeInEveryOutput) {
  // Both are above 4294967295, the most that 32 bits hold, and differ in their last digit alone,
  // so a cut or rounded value would show.
  const std::vector<std::string> hucs = {"20402060105", "20402060106"};
  // Keys are listed in the order of their text, not of their value, since they are compared with
  // sorted text. The minus sign counts as one of the 18 characters. The 19-digit keys fit a 64-bit
  // integer, but doubles of that size lie 256 apart, so ...788 and ...789 would become one number
  // on the way through a double.
  struct Case {
    std::string analysis, field, out;
    std::vector<std::string> keys;
    std::string type;
  } cases[] = {
      {"hucs.shp", "HUC12", "hucs_shp.shp", hucs, "Integer64"},  // an N(11,0) field
      {"hucs.shp", "HUC12", "hucs_shp.gpkg", hucs, "Integer64"},
      {"hucs.gpkg", "HUC12", "hucs_gpkg.shp", hucs, "Integer64"},
      {"hucs.gpkg", "HUC12", "hucs_gpkg.gpkg", hucs, "Integer64"},
      // The widest a shapefile holds; a GeoPackage takes 19 digits too.
      {"keys_18_digits.gpkg", "CODE", "digits18.shp", {"-99999999999999999", "999999999999999999"}, "Integer64"},
      {"keys_19_digits.gpkg", "CODE", "digits19.gpkg", {"1234567890123456788", "1234567890123456789"}, "Integer64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.analysis + " to " + c.out);
    const bool gpkg = fs::path(c.out).extension() == ".gpkg";
    const fs::path csv = OutFolder() / (fs::path(c.out).stem().string() + ".csv");
    const fs::path other = OutFolder() / (fs::path(c.out).stem().string() + "_classes.gpkg");
    // Two runs write the same output, one with its class table as CSV and one with it as the layer
    // classes of a second GeoPackage. The result read below is therefore that of the second run.
    for (const std::string& classTable : {csv.string(), other.string() + ":classes"}) {
      const QuaroResult run = RunQuaro(Args(c.analysis, c.field, c.out, {"--class-table", classTable}));
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_FALSE(Contains(run.err, "overflow")) << run.err;
    }
    // In a GeoPackage the result layer carries the name of the output file without its extension;
    // a shapefile has a single layer, so the first will do.
    const OgrTable result = ReadTable(Out(c.out), gpkg ? fs::path(c.out).stem().string() : "");
    ASSERT_FALSE(result.names.empty());
    EXPECT_EQ(result.names[0], c.field);
    EXPECT_EQ(result.types[0], c.type);
    EXPECT_EQ(Sorted(result.Column(c.field)), c.keys);
    std::vector<std::string> csvUnits;
    for (const auto& [unitClass, area] : CsvAreas(csv)) csvUnits.push_back(unitClass.first);
    // unique drops neighbours that are equal, and that is enough here because the map lists the
    // classes of a unit one after another.
    csvUnits.erase(std::unique(csvUnits.begin(), csvUnits.end()), csvUnits.end());
    EXPECT_EQ(csvUnits, c.keys);
    const OgrTable classes = ReadTable(other, "classes");
    // Sorted first, so that the rows of one unit stand together for unique to reduce them to one.
    std::vector<std::string> units = Sorted(classes.Column("unit"));
    units.erase(std::unique(units.begin(), units.end()), units.end());
    EXPECT_EQ(units, c.keys);
    // The class table keeps the key as a 64-bit integer too, not as text or a real number.
    EXPECT_EQ(classes.types[0], c.type);
    // The metadata report lists each key among the field's values.
    const std::string met = ReadFile(OutFolder() / (fs::path(c.out).stem().string() + ".met"));
    // The line end belongs to the match: without it, a longer value that begins with the key would
    // pass as well.
    for (const std::string& key : c.keys) EXPECT_TRUE(Contains(met, "Enumerated_Domain_Value: " + key + "\r\n")) << key;
  }
}

TEST_F(UnitKeys, TextKeysLongerThanAShapefileHoldsStayWholeInAGeoPackage) {
  // The class table goes into the same file as the result, so the GeoPackage ends up with two
  // layers, long and classes.
  const QuaroResult run = RunQuaro(Args("keys_261_bytes.gpkg", "NAME", "long.gpkg", {"--class-table",
                                                                                     Out("long.gpkg").string() + ":classes"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // 260 characters and one digit make 261 bytes. The keys differ in the last byte alone, so
  // cutting them at 254 would turn two units into one.
  const std::vector<std::string> keys = {std::string(260, 'x') + "1", std::string(260, 'x') + "2"};
  const OgrTable result = ReadTable(Out("long.gpkg"), "long");
  EXPECT_EQ(Sorted(result.Column("NAME")), keys);
  const OgrTable classes = ReadTable(Out("long.gpkg"), "classes");
  std::vector<std::string> units = Sorted(classes.Column("unit"));
  units.erase(std::unique(units.begin(), units.end()), units.end());
  EXPECT_EQ(units, keys);
  // Each field declares the width it holds: no reader is told 254.
  ASSERT_FALSE(result.widths.empty());
  // A width of at least 261 covers the whole key. The unit field is the first of the layer.
  EXPECT_GE(result.widths[0], 261);
  EXPECT_FALSE(Contains(run.err, "maximum allowed")) << run.err;
}

// Runs each case over results that are already there and expects a refusal that names the key, its
// length, the reason for the shapefile limit and the remedy. The limit also applies to GeoPackage
// outputs when a scenario, a join or a density run passes the units through a shapefile on the
// way.
TEST_F(UnitKeys, KeysAShapefileWouldCutOrChangeAreRefusedBeforeTheRun) {
  // Messages show the first 50 characters of a long text key, then dots.
  const std::string cutText = "\"" + std::string(50, 'x') + "...\"";
  // The options of a density run, shared by two cases. There the key is stored with "#" and the
  // density class behind it: 253 + 2 = 255 bytes, one more than the 254 that fit, which is why a
  // 253-byte key is refused.
  const std::string density[] = {"--density", Geo("density.shp"), "--density-field", "DENS", "--high", "1000", "--low", "200"};
  // A table to join to the units by their keys.
  const fs::path joined = root_ / "keys_261_bytes.csv";
  // Holds the same two 261-byte keys as the units, so that the table matches them and the length
  // of the key is what stops the run.
  WriteFile(joined, "NAME,POP\n" + std::string(260, 'x') + "1,1\n" + std::string(260, 'x') + "2,2\n");
  // The message is the text expected after the title Unit Key, up to its last line break.
  struct Case {
    std::string analysis, field, out;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"keys_261_bytes.gpkg", "NAME", "result.shp", {},
       "The key " + cutText + " of the unit field NAME in the Analysis Layer (keys_261_bytes) is 261 bytes long: "
       "the output is a shapefile, which holds at most 254 bytes of text, and would cut it.\n"
       "Write the output to a GeoPackage (.gpkg) instead, or shorten the key.\n"},
      {"keys_261_bytes.gpkg", "NAME", "result.gpkg", {"--scenario", Geo("scenario_other.shp") + "=21"},
       "The key " + cutText + " of the unit field NAME in the Analysis Layer (keys_261_bytes) is 261 bytes long: "
       "a scenario keeps the units' pieces in a shapefile, which holds at most 254 bytes of text, and would cut it.\n"
       "Shorten the key.\n"},
      {"keys_261_bytes.gpkg", "NAME", "result.gpkg", {"--join", joined.string() + ":NAME=NAME"},
       "The key " + cutText + " of the unit field NAME in the Analysis Layer (keys_261_bytes) is 261 bytes long: "
       "a joined Analysis Layer is copied to a shapefile, which holds at most 254 bytes of text, and would cut it.\n"
       "Shorten the key.\n"},
      {"keys_253_bytes.gpkg", "NAME", "result.gpkg", {std::begin(density), std::end(density)},
       "The key \"" + std::string(50, 'y') + "...\" of the unit field NAME in the Analysis Layer (keys_253_bytes) is "
       "253 bytes long: a density run keeps the units' pieces in a shapefile, which holds at most 254 bytes of text "
       "(the key, \"#\" and the density class: 252 bytes of the key), and would cut it.\nShorten the key.\n"},
      {"keys_19_digits.gpkg", "CODE", "result.shp", {},
       "The key 1234567890123456789 of the unit field CODE in the Analysis Layer (keys_19_digits) has 19 characters: "
       "the output is a shapefile, which holds whole numbers of at most 18 characters, and would change it.\n"
       "Write the output to a GeoPackage (.gpkg) instead, or store the key as text.\n"},
      {"keys_19_digits.gpkg", "CODE", "result.gpkg", {std::begin(density), std::end(density)},
       "The key 1234567890123456789 of the unit field CODE in the Analysis Layer (keys_19_digits) has 19 characters: "
       "a density run keeps the units' pieces in a shapefile, which holds whole numbers of at most 18 characters, "
       "and would change it.\nStore the key as text.\n"},
  };
  // The earlier results, which a refused run leaves as they are.
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif"), {}, "result.shp").exitCode, 0);
  // Both formats are written beforehand, because the cases aim at result.shp as well as
  // result.gpkg.
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif"), {}, "result.gpkg").exitCode, 0);
  // The .dbf is the part of a shapefile that holds the attributes, the keys among them.
  const std::string shapefile = ReadFile(Out("result.dbf"));
  const std::string geopackage = ReadFile(Out("result.gpkg"));
  for (Case& c : cases) {
    SCOPED_TRACE(c.analysis + " to " + c.out);
    std::vector<std::string> args = Args(c.analysis, c.field, c.out, c.extra);
    // A density run takes Calculate as its coefficient in place of the Medium that RunArgs puts
    // in. The expected message tells which cases are density runs, so its wording also steers the
    // arguments.
    if (Contains(c.message, "density run"))
      std::replace(args.begin(), args.end(), std::string("Medium"), std::string("Calculate"));
    const QuaroResult run = RunQuaro(args);
    // Covers the exit status, the temp folder, the store and half-written files; the checks below
    // add the message and the earlier results.
    ExpectStoppedCleanly(run);
    EXPECT_TRUE(Contains(run.err, "Unit Key\n" + c.message)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Warning")) << run.err;  // refused before GDAL was asked to write it
    // Both files are compared in every case, whichever of them the run was told to write.
    EXPECT_EQ(ReadFile(Out("result.dbf")), shapefile);
    EXPECT_EQ(ReadFile(Out("result.gpkg")), geopackage);
  }
}

}  // namespace
}  // namespace quaro::test
