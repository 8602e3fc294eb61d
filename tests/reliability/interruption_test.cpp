// `quaro run` stopped from outside: Ctrl-C and SIGTERM end the run as a
// cancel does (its own exit status, temp cleared, the lock let go, an
// earlier result untouched); a run killed outright leaves nothing that stops
// the next one.

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/run_lock.h"
#include "host/gdal/gdal_handles.h"
#include "result_table.h"
#include "run_fixture.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

class Interruption : public RunFixture {
 protected:
  // The output folder's entries with their bytes, hidden ones included.
  std::map<std::string, std::string> OutputBytes() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(OutFolder()))
      entries[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "(folder)";
    return entries;
  }

  // A run over the large data into result.shp, held still (SIGSTOP) once it
  // has written its parameter file: the signal the test sends then meets it
  // surely in the middle.
  std::unique_ptr<QuaroProcess> StartLargeRunAndHoldIt() {
    const fs::path large = LargeGeodata();
    auto run = std::make_unique<QuaroProcess>(
        RunArgs((large / "units_large.shp").string(), (large / "lc_large.tif").string()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(Temp() / "model_params.txt") && run->Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run->Pause();
    EXPECT_TRUE(run->Running()) << "the run ended before it could be met: " << run->Wait().err;
    return run;
  }
};

TEST_F(Interruption, CtrlCAndSigtermStopTheRunWithTheirStatusAndLeaveTheEarlierResult) {
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
    const auto before = OutputBytes();

    auto run = StartLargeRunAndHoldIt();
    run->Signal(signal);
    run->Resume();
    const QuaroResult result = run->Wait();
    EXPECT_EQ(result.exitCode, status) << result.err;
    EXPECT_TRUE(Contains(result.err, "interrupted")) << result.err;
    EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Temp() / engine::kRunLockFileName));
    EXPECT_EQ(OutputBytes(), before);
  }
  ExpectNextRunWorks();
}

// Units in UTM 18N over the grid of lc.tif, each with a NOTE of 200 "a":
// a LIKE with three wildcards backtracks over it for milliseconds.
void WriteNotedUnits(const fs::path& gpkg, int count) {
  GDALAllRegister();
  host::gdal::GdalDatasetPtr dataset(
      GDALCreate(GDALGetDriverByName("GPKG"), gpkg.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_NE(dataset, nullptr);
  host::gdal::OgrSrsPtr srs(OSRNewSpatialReference(nullptr));
  OSRImportFromEPSG(srs.get(), 26918);
  OGRLayerH layer = GDALDatasetCreateLayer(dataset.get(), "noted", srs.get(), wkbPolygon, nullptr);
  for (const auto& [name, type] : {std::pair{"UID", OFTInteger}, std::pair{"NOTE", OFTString}}) {
    host::gdal::OgrFieldDefnPtr field(OGR_Fld_Create(name, type));
    OGR_L_CreateField(layer, field.get(), TRUE);
  }
  const std::string note(200, 'a');
  ASSERT_EQ(OGR_L_StartTransaction(layer), OGRERR_NONE);
  for (int i = 0; i < count; ++i) {
    host::gdal::OgrFeaturePtr feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
    OGR_F_SetFieldInteger(feature.get(), 0, i + 1);
    OGR_F_SetFieldString(feature.get(), 1, note.c_str());
    const double x = 500000 + 30 * (i % 20), y = 4500000 - 30 * (i / 20 % 20);
    std::string wkt = "POLYGON((" + std::to_string(x) + " " + std::to_string(y) + "," + std::to_string(x + 30) + " " +
                      std::to_string(y) + "," + std::to_string(x + 30) + " " + std::to_string(y - 30) + "," +
                      std::to_string(x) + " " + std::to_string(y) + "))";
    char* text = wkt.data();
    OGRGeometryH geometry = nullptr;
    ASSERT_EQ(OGR_G_CreateFromWkt(&text, srs.get(), &geometry), OGRERR_NONE);
    OGR_F_SetGeometryDirectly(feature.get(), geometry);
    ASSERT_EQ(OGR_L_CreateFeature(layer, feature.get()), OGRERR_NONE);
  }
  ASSERT_EQ(OGR_L_CommitTransaction(layer), OGRERR_NONE);
}

// Whether the process holds the file open.
bool HoldsOpen(pid_t pid, const fs::path& file) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable) == file) return true;
  }
  return false;
}

TEST_F(Interruption, SigtermStopsALongWhereFilter) {
  // 4000 features at some 5 ms each: 20 s of filtering unless it stops
  // when asked.
  const fs::path gpkg = root_ / "noted.gpkg";
  WriteNotedUnits(gpkg, 4000);
  QuaroProcess run(RunArgs(gpkg.string(), Geo("lc.tif"), {"--where", "NOTE LIKE '%a%a%b'"}));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Open after the signals are watched: the signal then asks the run to stop.
  while (run.Running() && !HoldsOpen(run.Pid(), fs::canonical(gpkg)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(run.Running()) << run.Wait().err;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto signalled = std::chrono::steady_clock::now();
  run.Signal(SIGTERM);
  const QuaroResult result = run.Wait();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
  EXPECT_EQ(result.exitCode, 143) << result.err;
  EXPECT_TRUE(Contains(result.err, "interrupted; nothing was written")) << result.err;
  EXPECT_LT(seconds, 5) << "the filter went on after SIGTERM";
  EXPECT_FALSE(fs::exists(Out()));
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
}

TEST_F(Interruption, ARunKilledOutrightLeavesNothingThatStopsTheNext) {
  ASSERT_EQ(Run(Geo("units.shp"), Geo("lc.tif")).exitCode, 0);
  const auto before = OutputBytes();
  auto run = StartLargeRunAndHoldIt();
  run->Signal(SIGKILL);
  EXPECT_EQ(run->Wait().exitCode, -1);
  EXPECT_NE(TempLeftovers(), std::vector<std::string>{}) << "the killed run should have left its parameter file";
  auto after = OutputBytes();
  std::erase_if(after, [](const auto& entry) { return entry.first.front() == '.'; });
  EXPECT_EQ(after, before) << "a killed run touched the earlier result";

  const QuaroResult next = Run(Geo("units.shp"), Geo("lc.tif"));
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(ReadResults(Out().string()).size(), 2u);
  EXPECT_EQ(TempLeftovers(), std::vector<std::string>{});
  for (const auto& [name, bytes] : OutputBytes()) EXPECT_NE(name.front(), '.') << "left behind: " << name;
}

}  // namespace
}  // namespace quaro::test
