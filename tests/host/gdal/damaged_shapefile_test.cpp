// Shapefiles damaged on disk, read through the host: every case stops the
// read with an error that names the file and the first bad record, where
// GDAL alone reads such a file as a shorter layer, hands over records
// without their geometry, or takes the damage for the end of the data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cpl_error.h>

#include "host/gdal/attribute_filter_selection.h"
#include "host/gdal/gdal_error_trap.h"
#include "host/gdal/gdal_host.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Four 10 m squares with an integer key of width 9. The files GDAL writes:
//   .shp: 100-byte header, then records of 8 + 128 bytes (a ring of five
//         points) at bytes 100, 236, 372 and 508; 644 bytes.
//   .shx: 100-byte header, 8 bytes per record; 132 bytes.
//   .dbf: 32-byte header, one 32-byte field descriptor and its terminator
//         (65 bytes), records of 1 + 9 bytes from byte 65, the end mark at
//         byte 105; 106 bytes. Record 3 lies at bytes 85..94.
std::vector<test::OgrFeatureSpec> FourSquares() {
  std::vector<test::OgrFeatureSpec> squares;
  for (int i = 0; i < 4; ++i) {
    const int x = 20 * i;
    squares.push_back({"POLYGON((" + std::to_string(x) + " 0," + std::to_string(x + 10) + " 0," +
                           std::to_string(x + 10) + " 10," + std::to_string(x) + " 10," + std::to_string(x) + " 0))",
                       {std::int64_t{i + 1}}});
  }
  return squares;
}

void WriteUnits(const fs::path& shp) {
  for (const char* extension : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    fs::remove(fs::path(shp).replace_extension(extension));
  test::WriteOgrLayer(shp, "ESRI Shapefile", shp.stem().string(), wkbPolygon, 26918, {{"UID", OFTInteger, 9}},
                      FourSquares());
}

std::vector<char> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Rewrite(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PatchLittleEndian32(const fs::path& path, std::size_t offset, std::uint32_t value) {
  std::vector<char> bytes = Bytes(path);
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i) & 0xFF);
  Rewrite(path, bytes);
}

// Index entry `record` (1 for the first) placing its record at byte offset.
void PlaceRecord(const fs::path& shx, int record, std::uint32_t offset) {
  std::vector<char> bytes = Bytes(shx);
  const std::uint32_t words = offset / 2;
  for (int i = 0; i < 4; ++i) bytes.at(100 + 8 * (record - 1) + i) = static_cast<char>(words >> (8 * (3 - i)) & 0xFF);
  Rewrite(shx, bytes);
}

// The index cut to its first two entries, its header saying so.
void IndexOnlyTwoRecords(const fs::path& shx) {
  std::vector<char> bytes = Bytes(shx);
  bytes.resize(100 + 2 * 8);
  const std::uint32_t words = static_cast<std::uint32_t>(bytes.size() / 2);
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(words >> (8 * (3 - i)) & 0xFF);
  Rewrite(shx, bytes);
}

std::string ReadFailure(const std::function<void()>& read) {
  try {
    read();
  } catch (const Error& error) {
    return error.description();
  }
  return "(no error)";
}

std::int64_t CountRows(IFeatureClass& units) {
  std::int64_t rows = 0;
  for (auto cursor = units.Search(); cursor->Next();) ++rows;
  return rows;
}

class DamagedShapefile : public ::testing::Test {
 protected:
  void SetUp() override { WriteUnits(shp); }
  fs::path File(const char* extension) const { return dir / ("units" + std::string(extension)); }

  TempDir dir;
  fs::path shp = dir / "units.shp";
};

TEST_F(DamagedShapefile, IntactFilesReadWhole) {
  FeatureClassPtr units = OpenFeatureClass(shp.string());
  EXPECT_EQ(CountRows(*units), 4);
  EXPECT_EQ(units->RowCount(), 4);
  EXPECT_EQ(ValueToText(units->GetRow(3).Get(2)), "4");
}

TEST_F(DamagedShapefile, EveryReadStopsNamingTheFileAndTheFirstBadRecord) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> damage;
    const char* file;     // named in the error
    std::string message;  // after the file's name
  } cases[] = {
      {".shp cut inside record 3", [](const fs::path& dir) { fs::resize_file(dir / "units.shp", 400); }, ".shp",
       ": record 3 (FID 2) is cut short: the file ends at byte 400, units.shx places the record up to byte 508"},
      {".dbf cut inside record 3", [](const fs::path& dir) { fs::resize_file(dir / "units.dbf", 90); }, ".dbf",
       ": record 3 (FID 2) is cut short: the file ends at byte 90, its header counts 4 records up to byte 105"},
      {".dbf header counts 2 of its 4 records",
       [](const fs::path& dir) { PatchLittleEndian32(dir / "units.dbf", 4, 2); }, ".dbf",
       ": record 3 (FID 2) has no attributes: the header of units.dbf counts 2 records, units.shx 4"},
      {".dbf header counts 6 of its 4 records",
       [](const fs::path& dir) { PatchLittleEndian32(dir / "units.dbf", 4, 6); }, ".dbf",
       ": record 5 (FID 4) is cut short: the file ends at byte 106, its header counts 6 records up to byte 125"},
      {".shx indexes 2 of the 4 shapes", [](const fs::path& dir) { IndexOnlyTwoRecords(dir / "units.shx"); }, ".shx",
       ": record 3 (FID 2) is missing: units.shx places 2 records up to byte 372, units.shp goes on to byte 644"},
      // GDAL reads whatever an entry points at: another record's square.
      {".shx places record 3 at record 2's bytes", [](const fs::path& dir) { PlaceRecord(dir / "units.shx", 3, 236); },
       ".shx", ": record 3 (FID 2) overlaps record 2: units.shx places it at byte 236, record 2 ends at byte 372"},
      {".shx places record 3 inside record 2",
       [](const fs::path& dir) { PlaceRecord(dir / "units.shx", 3, 300); }, ".shx",
       ": record 3 (FID 2) overlaps record 2: units.shx places it at byte 300, record 2 ends at byte 372"},
      {".shx swaps records 2 and 3",
       [](const fs::path& dir) {
         PlaceRecord(dir / "units.shx", 2, 372);
         PlaceRecord(dir / "units.shx", 3, 236);
       },
       ".shx", ": record 3 (FID 2) is out of order: units.shx places it at byte 236, before record 2 at byte 372"},
      {".shx places record 1 in the file's header", [](const fs::path& dir) { PlaceRecord(dir / "units.shx", 1, 40); },
       ".shx", ": record 1 (FID 0) lies in the file's header: units.shx places it at byte 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteUnits(shp);
    c.damage(dir.path());
    FeatureClassPtr units = OpenFeatureClass(shp.string());
    const std::string expected = "Cannot read " + File(c.file).string() + c.message;
    EXPECT_EQ(ReadFailure([&] { CountRows(*units); }), expected);
    // Not only the first read: the files stay damaged.
    EXPECT_EQ(ReadFailure([&] { CountRows(*units); }), expected);
    EXPECT_EQ(ReadFailure([&] { units->RowCount(); }), expected);
    EXPECT_EQ(ReadFailure([&] { units->GetRow(0); }), expected);
  }
}

// A gap between records (left where a record was rewritten elsewhere) is
// no damage: each record still has bytes of its own.
TEST_F(DamagedShapefile, RecordsInOrderWithAGapBetweenThemReadWhole) {
  std::vector<char> bytes = Bytes(File(".shp"));
  // Record 4 moved 64 bytes on, the file and its header's length with it.
  bytes.insert(bytes.begin() + 508, 64, '\0');
  const std::uint32_t words = static_cast<std::uint32_t>(bytes.size() / 2);
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(words >> (8 * (3 - i)) & 0xFF);
  Rewrite(File(".shp"), bytes);
  PlaceRecord(File(".shx"), 4, 508 + 64);
  FeatureClassPtr units = OpenFeatureClass(shp.string());
  EXPECT_EQ(CountRows(*units), 4);
  EXPECT_EQ(units->GetRow(3).Shape().GetEnvelope().xmin, 60);  // the fourth square, 60..70
}

TEST_F(DamagedShapefile, AProjectionFileGdalCannotReadStopsTheOpeningNamingIt) {
  const std::vector<char> prj = Bytes(File(".prj"));
  const std::string intact(prj.begin(), prj.end());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut in half", intact.substr(0, intact.size() / 2)},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"empty", ""},
      {"blank lines", "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rewrite(File(".prj"), {c.bytes.begin(), c.bytes.end()});
    try {
      OpenFeatureClass(shp.string());
      ADD_FAILURE() << "opened with a damaged .prj";
    } catch (const Error& error) {
      EXPECT_EQ(error.number(), errc::kBadFileFormat);
      EXPECT_EQ(error.description().rfind("Cannot read " + File(".prj").string() + ": ", 0), 0u)
          << error.description();
    }
  }
  // Without a .prj the layer has no system, and with the intact one its own.
  fs::remove(File(".prj"));
  EXPECT_TRUE(OpenFeatureClass(shp.string())->GetSpatialReference().IsUnknown());
  Rewrite(File(".prj"), {intact.begin(), intact.end()});
  EXPECT_EQ(OpenFeatureClass(shp.string())->GetSpatialReference().units, MapUnits::Meters);
}

TEST_F(DamagedShapefile, IndexCutShortIsRefusedAtOpeningNamingTheRecord) {
  // GDAL refuses it itself ("Failed to read all values for 4 records in
  // .shx file"), naming neither file nor record.
  fs::resize_file(File(".shx"), 116);
  EXPECT_EQ(ReadFailure([&] { OpenFeatureClass(shp.string()); }),
            "Cannot read " + File(".shx").string() +
                ": record 3 (FID 2) is cut short: the file ends at byte 116, its header says 132");
}

TEST_F(DamagedShapefile, ARecordGdalReadsInPartStopsTheReadAtThatRecord) {
  // Record 3's point count (at byte 372 + 8 + 4 + 32 + 4) made impossible:
  // GDAL hands the feature over without its geometry and reports an error.
  PatchLittleEndian32(File(".shp"), 420, 1000000);
  FeatureClassPtr units = OpenFeatureClass(shp.string());
  const std::string expected = "Cannot read " + shp.string() +
                               ": record 3 (FID 2): Corrupted .shp file : shape 2, nPoints=1000000, nParts=1, "
                               "nEntitySize=136.";
  EXPECT_EQ(ReadFailure([&] { CountRows(*units); }), expected);
  EXPECT_EQ(ReadFailure([&] { units->GetRow(2); }), expected);
  // The other records are sound.
  EXPECT_EQ(units->RowCount(), 4);
  EXPECT_EQ(ValueToText(units->GetRow(3).Get(2)), "4");
  // A read that passes over geometries reads record 3's attributes whole.
  auto cursor = units->Search(QueryFilter::Where("UID", CompareOp::Equal, std::int64_t{4}));
  ASSERT_NE(cursor->Next(), nullptr);
}

TEST_F(DamagedShapefile, TableWhoseHeaderUnderCountsItsRecordsStops) {
  const fs::path dbf = dir / "table.dbf";
  test::WriteOgrLayer(dbf, "ESRI Shapefile", "table", wkbNone, 0, {{"UID", OFTInteger, 9}},
                      {{"", {std::int64_t{1}}}, {"", {std::int64_t{2}}}, {"", {std::int64_t{3}}}});
  TablePtr intact = OpenTable(dbf.string());
  EXPECT_EQ(intact->RowCount(), 3);
  intact.reset();
  PatchLittleEndian32(dbf, 4, 1);
  TablePtr table = OpenTable(dbf.string());
  EXPECT_EQ(ReadFailure([&] { table->Search()->Next(); }),
            "Cannot read " + dbf.string() +
                ": record 2 (FID 1) is not counted: the header counts 1 record, the file holds 3");
}

TEST_F(DamagedShapefile, AttributeSelectionStopsAtARecordItCannotRead) {
  fs::resize_file(File(".dbf"), 90);
  EXPECT_EQ(ReadFailure([&] { SelectByAttributeFilter(shp.string(), "UID > 0"); }),
            "Cannot read " + shp.string() + " after FID 1: fread(10) failed on DBF file.");
}

TEST(CoordinateEnvelope, ANotANumberCoordinateLeavesNoFiniteEnvelope) {
  // OGR's own envelope passes over a NaN that is not the first point.
  TempDir dir;
  const fs::path shp = dir / "nan.shp";
  const double marker = 123456.5;
  test::WriteOgrLayer(shp, "ESRI Shapefile", "nan", wkbPolygon, 0, {{"UID", OFTInteger, 9}},
                      {{"POLYGON((0 0,123456.5 0,10 10,0 10,0 0))", {std::int64_t{1}}}});
  // GDAL writes no NaN: put it in place of the marker (in the record's box
  // and its point).
  std::vector<char> bytes = Bytes(shp);
  const double nan = std::nan("");
  std::string from(reinterpret_cast<const char*>(&marker), sizeof marker);
  std::string to(reinterpret_cast<const char*>(&nan), sizeof nan);
  std::string text(bytes.begin(), bytes.end());
  int replaced = 0;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1), ++replaced)
    text.replace(at, to.size(), to);
  ASSERT_GE(replaced, 2);
  Rewrite(shp, {text.begin(), text.end()});

  FeatureClassPtr units = OpenFeatureClass(shp.string());
  auto cursor = units->Search();
  const Row* row = cursor->Next();
  ASSERT_NE(row, nullptr);
  const Envelope& box = row->Shape().GetEnvelope();
  EXPECT_TRUE(std::isnan(box.xmin) && std::isnan(box.ymin) && std::isnan(box.xmax) && std::isnan(box.ymax))
      << box.xmin << " " << box.ymin << " " << box.xmax << " " << box.ymax;
}

TEST(GdalErrorTrap, CollectsTheFirstFailureOfItsOwnThreadOnly) {
  GdalErrorTrap trap;
  std::thread other([] {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLError(CE_Failure, CPLE_AppDefined, "on another thread");
    CPLPopErrorHandler();
  });
  other.join();
  CPLError(CE_Warning, CPLE_AppDefined, "a warning");
  EXPECT_EQ(trap.TakeFailure(), std::nullopt);
  CPLError(CE_Failure, CPLE_AppDefined, "first\n");
  CPLError(CE_Failure, CPLE_AppDefined, "second");
  EXPECT_EQ(trap.TakeFailure(), std::optional<std::string>("first"));
  EXPECT_EQ(trap.TakeFailure(), std::nullopt);
}

}  // namespace
}  // namespace quaro::host::gdal
