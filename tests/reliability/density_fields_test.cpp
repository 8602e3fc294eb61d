// A density run reads the density from the density layer and the unit key
// from the analysis layer, whatever names the two layers share: the
// overlay renames one of each shared pair, and neither may be taken for
// the other.

#include <gtest/gtest.h>

#include "result_table.h"
#include "run_fixture.h"

namespace quaro::test {
namespace {

class DensityFields : public RunFixture {
 protected:
  std::map<std::string, UnitResult> DensityRun(const std::string& analysis, const std::string& density,
                                               const std::string& out, const std::string& keyField = "UID") {
    std::vector<std::string> args = RunArgs(
        Geo(analysis), Geo("lc.tif"),
        {"--density", Geo(density), "--density-field", "DENS", "--high", "1000", "--low", "200"}, out);
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--coefficient") args[i + 1] = "Calculate";
    const QuaroResult result = RunQuaro(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return ReadResults(Out(out).string(), keyField);
  }
};

TEST_F(DensityFields, FieldsBothLayersHoldDoNotTradePlaces) {
  // units_shared holds DENS = 1e9 (high, if it were read); density_shared
  // holds UID = 77 (a unit that doesn't exist, if it were read).
  const auto plain = DensityRun("units.shp", "density.shp", "plain.shp");
  // The output's key is the analysis layer's UID, under its overlay name.
  const auto shared = DensityRun("units_shared.shp", "density_shared.shp", "shared.shp", "UID_1");
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(shared.size(), 1u);
  ASSERT_TRUE(shared.count("1")) << "the unit key was not read from the analysis layer";
  ASSERT_TRUE(plain.at("1").pctIS && shared.at("1").pctIS);
  EXPECT_DOUBLE_EQ(*shared.at("1").pctIS, *plain.at("1").pctIS);
  EXPECT_DOUBLE_EQ(*shared.at("1").totHects, *plain.at("1").totHects);
}

}  // namespace
}  // namespace quaro::test
