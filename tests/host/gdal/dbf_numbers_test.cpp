// Number fields written after a table's records: the table reads byte for
// byte as OGR writes the same values itself, warnings included.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <cpl_error.h>

#include "host/gdal/dbf_numbers.h"
#include "ogr_fixture.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;
using test::OgrFeatureSpec;
using test::OgrFieldSpec;
using test::OgrValue;
using test::TempDir;

// Reads the bytes in binary mode, so no line-end translation can hide or invent a difference. A
// file that cannot be opened reads as an empty string.
std::string Contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// GDAL's warnings while it lives.
class WarningLog {
 public:
  // CPL keeps its stack of error handlers per thread. The log therefore catches what is raised on
  // the thread that made it, and it must be destroyed there, in reverse order of any other handler
  // pushed.
  WarningLog() { CPLPushErrorHandlerEx(&WarningLog::Handle, this); }
  ~WarningLog() { CPLPopErrorHandler(); }
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  // CPL takes a plain function pointer, so the object comes back through the user data given at
  // the push. The error class is ignored: whatever reaches the handler is recorded, in order.
  static void CPL_STDCALL Handle(CPLErr, CPLErrorNum, const char* message) {
    static_cast<WarningLog*>(CPLGetErrorHandlerUserData())->messages_.push_back(message);
  }
  std::vector<std::string> messages_;
};

// The tests refer to these fields by index: 0 and 2 are the decimal numbers to fill in, 1 is text,
// and 3 has no decimals.
const std::vector<OgrFieldSpec> kFields = {
    {"AREA", OFTReal, 18, 6}, {"NOTE", OFTString, 5, 0}, {"PCT", OFTReal, 10, 2}, {"WHOLE", OFTReal, 8, 0}};

// Rounding both ways, signs, tiny and too wide values, not-a-number, null.
const std::vector<double> kValues = {0.0,       1.5,    -0.0,     0.005, 0.015,   1234.5678915, -12.3456789,
                                     1e-7,      5e-7,   99999.995, 1e13, -1e9,    std::numeric_limits<double>::quiet_NaN(),
                                     2.5,       3.5};

// Makes the same records with or without the two decimal numbers, so both tables agree in
// everything except what is to be filled in.
std::vector<OgrFeatureSpec> Records(std::size_t count, bool withNumbers) {
  std::vector<OgrFeatureSpec> records;
  for (std::size_t r = 0; r < count; ++r) {
    // The 15 values and the 997 factors share no divisor, so a pair comes back only after 14955
    // records. Record 16, for example, takes 1.5 * 1.016 = 1.524.
    const double value = kValues[r % kValues.size()] * (1 + static_cast<double>(r % 997) / 1000);
    // Records 10, 21, 32 and so on have no value in either decimal field.
    const bool null = r % 11 == 10;
    auto number = [&](double v) { return withNumbers && !null ? OgrValue(v) : OgrValue(); };
    // The text and the whole numbers are OGR's own in both tables.
    records.push_back({"POINT (1 2)", {number(value), OgrValue("n" + std::to_string(r % 100)), number(value / 3),
                                       OgrValue(static_cast<double>(r % 1000))}});
  }
  return records;
}

TEST(DbfNumbers, TheTableReadsAsOgrWritesTheSameValues) {
  // Several blocks of records, on several threads.
  constexpr std::size_t kRecords = 40000;
  TempDir dir;
  std::vector<std::string> ogrWarnings;
  {
    // The scope takes this handler off before the second table is written, so warnings from that
    // write cannot mix with OGR's own list.
    WarningLog log;
    test::WriteOgrLayer(dir / "ogr.shp", "ESRI Shapefile", "ogr", wkbPoint, 0, kFields, Records(kRecords, true));
    ogrWarnings = log.Messages();
  }
  test::WriteOgrLayer(dir / "ours.shp", "ESRI Shapefile", "ours", wkbPoint, 0, kFields, Records(kRecords, false));
  const std::vector<OgrFeatureSpec> wanted = Records(kRecords, true);
  // Installed only now, to hold just what the filling reports.
  WarningLog log;
  FillDbfNumbers((dir / "ours.dbf").string(), {0, 2}, kRecords,
                 [&](std::size_t record, std::vector<std::optional<double>>& values) {
                   // A null leaves its entry untouched and relies on the entry arriving empty.
                   const std::vector<OgrValue>& row = wanted[record].values;
                   for (std::size_t f = 0; f < values.size(); ++f) {
                     // Entries follow the list {0, 2}, not the record: entry 0 is AREA at index 0,
                     // entry 1 is PCT at index 2, past NOTE.
                     const OgrValue& value = row[f == 0 ? 0 : f + 1];
                     if (const double* number = std::get_if<double>(&value)) values[f] = *number;
                   }
                 },
                 3);
  const std::string ours = Contents(dir / "ours.dbf");
  const std::string theirs = Contents(dir / "ogr.dbf");
  // Equal sizes must be certain first, because this form of std::mismatch reads the second range
  // as far as the first one goes.
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_TRUE(ours == theirs) << "first difference at byte "
                              << std::mismatch(ours.begin(), ours.end(), theirs.begin()).first - ours.begin();
  // Without this, two empty lists would pass as agreeing warnings.
  EXPECT_FALSE(ogrWarnings.empty());
  EXPECT_EQ(log.Messages(), ogrWarnings);
}

TEST(DbfNumbers, ATableThatIsNotAsExpectedIsRefusedNamingTheFile) {
  TempDir dir;
  test::WriteOgrLayer(dir / "t.shp", "ESRI Shapefile", "t", wkbPoint, 0, kFields, Records(3, false));
  const std::string before = Contents(dir / "t.dbf");
  // Would put 1.0 into the fields, so a refusal that came after some writing would show in the
  // comparison of bytes below.
  const auto nothing = [](std::size_t, std::vector<std::optional<double>>& values) { values.assign(values.size(), 1.0); };
  struct Case {
    std::vector<int> fields;
    std::size_t records;
    const char* reason;
  };
  // Each case breaks one condition on a table of 3 records and 4 fields: a count too high, a text
  // field, a field without decimals, and an index one past the last.
  for (const Case& bad : {Case{{0}, 4, "it holds 3 records, not 4"}, Case{{1}, 3, "the field NOTE holds no numbers"},
                          Case{{3}, 3, "the field WHOLE holds whole numbers"},
                          Case{{4}, 3, "it has no field 4"}}) {
    try {
      FillDbfNumbers((dir / "t.dbf").string(), bad.fields, bad.records, nothing, 1);
      ADD_FAILURE() << "accepted: " << bad.reason;
    } catch (const Error& error) {
      EXPECT_EQ(error.description(), "Cannot write the numbers of " + (dir / "t.dbf").string() + ": " + bad.reason);
    }
  }
  EXPECT_EQ(Contents(dir / "t.dbf"), before);
  EXPECT_THROW(FillDbfNumbers((dir / "none.dbf").string(), {0}, 3, nothing, 1), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
