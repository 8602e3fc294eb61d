// Layer files read back: what the writer wrote opens as the same layer,
// and a file that isn't a layer file is refused with a message that says
// what is wrong.

#include <gtest/gtest.h>

#include <filesystem>

#include "host/gdal/gdal_host.h"
#include "host/gdal/layer_file.h"
#include "host/gdal/layer_file_reader.h"
#include "ogr_fixture.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

namespace fs = std::filesystem;

// The fixture keeps one shapefile of two polygons on disk, pctIS 12 and 40, and builds its layer
// file texts with the real writer. A bad file is made by replacing one piece of a good text, so
// each refusal tested has a single cause. The tests then open the text through OpenLayerFile, as a
// caller would.
class LayerFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteOgrLayer(dir / "result.shp", "ESRI Shapefile", "result", wkbPolygon, 0, {{"pctIS", OFTReal, 10, 2}},
                        {{"POLYGON((0 0,1 0,1 1,0 1,0 0))", {12.0}}, {"POLYGON((1 0,2 0,2 1,1 1,1 0))", {40.0}}});
  }
  // A layer file whose text is the writer's, with one piece replaced.
  std::string Written(const std::string& from = "", const std::string& to = "") const {
    // The quotes in the name come out escaped in the JSON, which is why the case that replaces the
    // name looks for backslashes too. The data source is the absolute path of the shapefile.
    std::string json = LayerFileJson("Result \"A\"", {(dir / "result.shp").string(), ""}, Legend());
    if (!from.empty()) {
      // Only the first occurrence is replaced. A piece the writer no longer produces fails the
      // test here, where the unchanged text would otherwise be opened as if it were the bad one.
      const auto at = json.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) json.replace(at, from.size(), to);
    }
    return json;
  }
  static ClassBreaksRenderer Legend() {
    ClassBreaksRenderer renderer;
    renderer.field = "pctIS";
    // The bounds must rise from break to break. Only the third color is written as [255, 0, 0], so
    // replacing that text changes break 3 alone.
    renderer.breaks = {{9.99, "< 10%", {{170, 255, 0}}}, {25, "10% - 25%", {{255, 255, 190}}}, {100, "> 25%", {{255, 0, 0}}}};
    return renderer;
  }
  test::TempDir dir;
};

TEST_F(LayerFileReaderTest, WhatTheWriterWroteOpensAsTheSameLayer) {
  GdalFeatureLayer written(OpenFeatureClass((dir / "result.shp").string()), "Result \"A\"");
  written.SetRenderer(Legend());
  // The extension is in capitals on purpose: a layer file is recognised whatever the case of
  // ".lyr".
  const fs::path path = dir / "Result.LYR";
  WriteLayerFile(written, path.string());
  ASSERT_TRUE(IsLayerFilePath(path.string()));

  const FeatureLayerPtr layer = OpenLayerFile(path.string());
  EXPECT_EQ(layer->Name(), "Result \"A\"");
  ASSERT_TRUE(layer->Renderer().has_value());
  EXPECT_EQ(*layer->Renderer(), Legend());
  EXPECT_EQ(DataSourceOf(*layer).path, (dir / "result.shp").string());
  EXPECT_EQ(layer->FeatureClass()->FeatureCount(), 2);
}

TEST_F(LayerFileReaderTest, NoRendererAndARelativeDataSourceFromTheFilesFolder) {
  const fs::path path = dir / "plain.lyr";
  // The source has no folder. Only resolving it against the folder of the layer file, not the
  // working directory, gives the path expected below.
  test::WriteFile(path, LayerFileJson("plain", {"result.shp", ""}, std::nullopt));
  const FeatureLayerPtr layer = OpenLayerFile(path.string());
  EXPECT_FALSE(layer->Renderer().has_value());
  EXPECT_EQ(DataSourceOf(*layer).path, (dir / "result.shp").string());
}

TEST_F(LayerFileReaderTest, MalformedFilesAreRefusedWithWhatIsWrong) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Each text stays valid JSON except the first. Example: a bound of 5 in place of 25 puts break 2
  // under break 1's 9.99. The last case renames the real list to "old", so that "breaks" can be a
  // plain number.
  const std::vector<Case> cases{
      {"{\"name\": \"x\", ", "it is not JSON"},
      {"[1, 2]", "it holds no object"},
      {Written("\"dataSource\"", "\"source\""), "the file has no \"dataSource\""},
      {Written("\"name\": \"Result \\\"A\\\"\"", "\"name\": 7"), "the file's \"name\" is not a text"},
      {Written("\"classBreaks\"", "\"uniqueValues\""), "not of the type \"classBreaks\""},
      {Written("\"upperBound\": 25", "\"upperBound\": 5"), "break 2's upper bound is below the one before it"},
      {Written("\"upperBound\": 100", "\"upperBound\": \"100\""), "break 3's upper bound is not a number"},
      {Written("[255, 0, 0]", "[255, 0, 300]"), "break 3's color holds a value outside 0-255"},
      {Written("[255, 0, 0]", "[255, 0]"), "break 3's color is not three numbers"},
      {Written("\"breaks\": [", "\"breaks\": 3, \"old\": ["), "the renderer has no list of breaks"},
  };
  for (const Case& item : cases) {
    const fs::path path = dir / "bad.lyr";
    test::WriteFile(path, item.json);
    try {
      OpenLayerFile(path.string());
      // Reached only when nothing was thrown. The failure is recorded without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "opened: " << item.json;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(item.message), std::string::npos) << error.what();
      // The message has to name the file as well as the fault in it.
      EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
    }
  }
}

TEST_F(LayerFileReaderTest, DataThatIsGoneOrLacksTheFieldOpensNothing) {
  const fs::path noField = dir / "nofield.lyr";
  test::WriteFile(noField, Written("\"field\": \"pctIS\"", "\"field\": \"pctXX\""));
  EXPECT_THROW(
      {
        try {
          OpenLayerFile(noField.string());
        } catch (const Error& error) {
          EXPECT_NE(std::string(error.what()).find("field pctXX"), std::string::npos) << error.what();
          // Thrown again so that EXPECT_THROW still sees the error after its text has been
          // checked.
          throw;
        }
      },
      Error);
  const fs::path gone = dir / "gone.lyr";
  // Swaps the absolute data path inside the text, so the layer file itself is well formed and only
  // its data is missing.
  test::WriteFile(gone, Written((dir / "result.shp").string(), (dir / "missing.shp").string()));
  EXPECT_THROW(OpenLayerFile(gone.string()), Error);
  EXPECT_THROW(OpenLayerFile((dir / "absent.lyr").string()), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
