/*
 * Tests how the output box turns typed or browsed text into a full path, a folder, a file name and
 * a layer name. Text without a usable folder is placed in a fallback folder, found through the
 * dialog's environment lookup or else the work folder's output, and the user is told. A path into
 * an existing folder is taken quietly. The text can be accepted by a direct call, by moving the
 * focus away or by leaving the browse button, and each acceptance derives the layer name anew.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "setup/output_location.h"
#include "setup/setup_texts.h"

namespace quaro::setup::test {
namespace {

// Creates real folders because the dialog checks whether a path exists. Two of the names contain a
// space, so paths with spaces are covered throughout.
class OutputBoxTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AddSampleLayers();
    std::filesystem::create_directories(scratch / "temp dir");
    std::filesystem::create_directories(scratch / "tmp dir");
    std::filesystem::create_directories(scratch / "results");
    Open();
  }
  std::string Scratch(const char* sub) const { return (scratch / sub).string(); }
  static std::string FallbackMessage(const std::string& folder) {
    return "Either no path was specified or the path does not exist. \rThe output layer will be created in " + folder +
           ".";
  }

  quaro::test::TempDir scratch;
};

TEST_F(OutputBoxTest, AcceptedTextGivesBoxLayerNameFolderAndFile) {
  struct Case {
    const char* typed;
    std::map<std::string, std::string> environment;
    std::string box;
    std::string layer;
    std::string folder;
    std::string file;
    // True when the text had to be moved to a fallback folder; an empty box and a path that exists
    // give no message.
    bool told;  // the "Output Location" message
  };
  const std::string temp = Scratch("temp dir");
  const std::string tmp = Scratch("tmp dir");
  const std::string results = Scratch("results");
  const std::string output = (work.path() / "output").string();
  // Temp is used before Tmp, and with neither set the file goes to the work folder's output. A
  // Temp that points to a missing folder also leads to output, even when Tmp would do. For "
  // result  " with Temp ending in a slash, the spaces and the extra slash are dropped, giving
  // temp/result.shp. A path into a missing folder keeps its file name: /nowhere/at all/x.shp
  // becomes temp/x.shp.
  const std::vector<Case> cases = {
      {"result", {{"Temp", temp}}, temp + "/result.shp", "result", temp, "result.shp", true},
      {"  result  ", {{"Temp", temp + "/"}}, temp + "/result.shp", "result", temp, "result.shp", true},
      {"result.", {{"Temp", temp}}, temp + "/result.shp", "result", temp, "result.shp", true},
      {"RESULT.SHP", {{"Temp", temp}}, temp + "/RESULT.SHP", "RESULT.SHP", temp, "RESULT.SHP", true},
      {"roadshp", {{"Temp", temp}}, temp + "/roadshp", "roadshp", temp, "roadshp", true},
      {"", {}, "", "", "", "", false},
      {"x", {{"Tmp", tmp}}, tmp + "/x.shp", "x", tmp, "x.shp", true},
      {"x", {{"Temp", temp}, {"Tmp", tmp}}, temp + "/x.shp", "x", temp, "x.shp", true},
      {"x", {{"Temp", Scratch("missing")}, {"Tmp", tmp}}, output + "/x.shp", "x", output, "x.shp", true},
      {"x", {}, output + "/x.shp", "x", output, "x.shp", true},
      {"/nowhere/at all/x.shp", {{"Temp", temp}}, temp + "/x.shp", "x", temp, "x.shp", true},
      // A GeoPackage keeps its extension; its layer is named without it.
      {"sheds.gpkg", {{"Temp", temp}}, temp + "/sheds.gpkg", "sheds", temp, "sheds.gpkg", true},
      {"SHEDS.GPKG", {{"Temp", temp}}, temp + "/SHEDS.GPKG", "SHEDS", temp, "SHEDS.GPKG", true},
      {"sheds.gpkg.", {{"Temp", temp}}, temp + "/sheds.gpkg.shp", "sheds.gpkg", temp, "sheds.gpkg.shp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    // The dialog and the prompts serve all rows, so the messages and the layer name of the row
    // before are cleared first.
    prompts.Clear();
    // Takes effect on the open dialog, because its lookup reads this map at each call.
    environment = c.environment;
    Box("txtThemeName").clear();
    AcceptOutput(c.typed);
    EXPECT_EQ(Box("txtOutputTheme").text().toStdString(), c.box);
    EXPECT_EQ(Box("txtThemeName").text().toStdString(), c.layer);
    if (c.box.empty()) continue;
    EXPECT_EQ(dialog->OutputFolder(), c.folder);
    EXPECT_EQ(dialog->OutputFileName(), c.file);
    EXPECT_EQ(dialog->OutputLayerName(), c.layer);
    std::vector<ui::ShownMessage> told;
    if (c.told) told.push_back({FallbackMessage(c.folder), 64, "Output Location"});
    // Compares the whole list of messages, so a second message fails as surely as a missing one.
    EXPECT_EQ(prompts.Messages(), told);
  }
}

TEST_F(OutputBoxTest, PathIntoAnExistingFolderKeepsItsFolderQuietly) {
  const std::string results = Scratch("results");
  AcceptOutput(results + "/sheds2024.shp");
  EXPECT_EQ(Box("txtOutputTheme").text().toStdString(), results + "/sheds2024.shp");
  EXPECT_EQ(Box("txtThemeName").text(), "sheds2024");
  // The folder taken from a typed path keeps its closing slash, while a fallback folder is given
  // without one.
  EXPECT_EQ(dialog->OutputFolder(), results + "/");
  EXPECT_EQ(dialog->OutputFileName(), "sheds2024.shp");
  EXPECT_TRUE(prompts.Shown().empty());
}

TEST_F(OutputBoxTest, TypedLayerNameOverridesTheDerivedOneUntilTheBoxIsAcceptedAgain) {
  const std::string results = Scratch("results");
  AcceptOutput(results + "/a.shp");
  Box("txtThemeName").setText("My result");
  dialog->txtThemeName_LostFocus();
  EXPECT_EQ(dialog->OutputLayerName(), "My result");
  // Accepting the box again replaces the typed name, even though the user had chosen it: "My
  // result" gives way to "b".
  AcceptOutput(results + "/b");
  EXPECT_EQ(dialog->OutputLayerName(), "b");
}

TEST_F(OutputBoxTest, LeavingTheBoxForAnotherControlAcceptsIt) {
  dialog->show();
  dialog->activateWindow();
  // Qt hands out focus events only in the active window, so the test waits for activation; without
  // it the focus change below might accept nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  const std::string results = Scratch("results");
  Box("txtOutputTheme").setFocus();
  Box("txtOutputTheme").setText(QString::fromStdString(results + "/left"));
  Box("txtThemeName").setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Box("txtOutputTheme").text().toStdString(), results + "/left.shp");
  EXPECT_EQ(Box("txtThemeName").text(), "left");
}

TEST_F(OutputBoxTest, BrowseAsksForAShapefileAndCancellingPutsQuaro) {
  Box("txtOutputTheme").setText("before");
  // An empty answer stands for Cancel. The box doesn't go back to "before" but gets the fixed
  // name.
  prompts.SaveWith("");
  dialog->cmdOutputBrowse_Click();
  EXPECT_EQ(Box("txtOutputTheme").text(), "quaro");
  ASSERT_EQ(prompts.Count(ui::PromptKind::SaveFile), 1);
  const ui::FileDialogOptions& options = prompts.Shown()[0].options;
  EXPECT_EQ(options.title, "Select Output Shapefile");
  EXPECT_EQ(options.filter, "Shapefile (*.shp)|*.shp|GeoPackage (*.gpkg)|*.gpkg");
  EXPECT_EQ(options.filterIndex, 1);
  EXPECT_EQ(options.defaultExtension, ".shp");
  EXPECT_EQ(options.fileName, "");
  EXPECT_TRUE(options.overwritePrompt);
  EXPECT_TRUE(options.hideReadOnly);
  // The focus returns to the box after the browser closes, so leaving it accepts the text.
  EXPECT_EQ(dialog->focusWidget(), &Box("txtOutputTheme"));

  const std::string results = Scratch("results");
  // The blanks around the answer must not end up in the path. Leaving the button accepts the
  // chosen file, with no separate call for the box.
  prompts.SaveWith("  " + results + "/chosen.shp ");
  dialog->cmdOutputBrowse_Click();
  dialog->cmdOutputBrowse_LostFocus();
  EXPECT_EQ(Box("txtOutputTheme").text().toStdString(), results + "/chosen.shp");
  EXPECT_EQ(Box("txtThemeName").text(), "chosen");
}

}  // namespace
}  // namespace quaro::setup::test
