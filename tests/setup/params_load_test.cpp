/*
 * Checks what the setup dialog shows and how it reacts before a run starts. The tests put layers
 * into a map held in memory, open the dialog on it and a coefficient store on disk, then read the
 * combo boxes, buttons, prompts and error reports back by object name. Layers or store contents
 * that loading should see are set up before Open; later map changes reach the open dialog through
 * its map listeners. The last two tests follow the density dialog from its opening by a mouse
 * release to its end with Quit.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "setup/frm_is_pdensity.h"
#include "setup/setup_texts.h"
#include "dialog_test_support.h"
#include "viewers/object_names.h"

namespace quaro::setup::test {
namespace {

class ParamsLoadTest : public DialogTest {};

TEST_F(ParamsLoadTest, LoadFillsTheListsFromTheMapAndTheStore) {
  AddSampleLayers();
  frmISParams& form = Open();
  ASSERT_TRUE(form.Loaded());
  EXPECT_EQ(form.windowTitle(), "Quarolin Tool");
  EXPECT_EQ(Items(Combo("cboLCTheme")), std::vector<std::string>{"landcover"});
  // The raster layer is absent here, as the two polygon layers are absent from the grid list
  // above.
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"watersheds", "newparcels"}));
  EXPECT_EQ(Combo("cboAnalysisTheme").currentIndex(), 0);
  EXPECT_EQ(Items(Combo("cboAnalysisUnit")), (std::vector<std::string>{"SHED_ID", "CODE"}));
  // The layer is preselected but its field is not, so the user has to pick the field; index -1 is
  // Qt's value for no selection.
  EXPECT_EQ(Combo("cboAnalysisUnit").currentIndex(), -1);
  EXPECT_EQ(Items(Combo("cboLCType")), (std::vector<std::string>{"Urban", "Rural"}));
  EXPECT_EQ(Combo("cboLCType").currentIndex(), 0);
  EXPECT_EQ(Items(Combo("cboLCUnits")), (std::vector<std::string>{"Meters", "Feet"}));
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Meters");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Option(i).isChecked()) << i;
  EXPECT_TRUE(Child<QPushButton>(form, "cmdISRun").isEnabled());
  // Delete starts disabled because there is no scenario row yet, while Run is ready as soon as
  // suitable layers exist.
  EXPECT_FALSE(Child<QPushButton>(form, "cmdDSDelete").isEnabled());
  EXPECT_TRUE(prompts.Shown().empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(ParamsLoadTest, MapUnitsPreselectTheGridUnits) {
  AddSampleLayers();
  // A grid without a coordinate system leaves the choice to the map's units.
  std::dynamic_pointer_cast<host::MemoryRaster>(landcover->Raster())->SetSpatialReference({});
  map->SetUnits(host::MapUnits::Feet);
  Open();
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Feet");
  // Decimal degrees match neither Meters nor Feet. The dialog is opened anew because the
  // preselection is read during loading, and the result is no selection instead of a default.
  map->SetUnits(host::MapUnits::DecimalDegrees);
  Open();
  EXPECT_EQ(Combo("cboLCUnits").currentIndex(), -1);
}

TEST_F(ParamsLoadTest, TheChosenGridsUnitIsPreselected) {
  AddSampleLayers();  // landcover: a grid in metres
  map->SetUnits(host::MapUnits::Feet);
  auto feet = host::MakeRasterLayer("landcover_ft", 4, 4, {0, 0, 40, 40});
  host::SpatialReference longIsland;
  longIsland.name = "NAD83 / New York Long Island (ftUS)";
  // The US survey foot is 1200/3937 = 0.3048006 metres, slightly longer than the international
  // foot of 0.3048. It still has to be recognised as Feet, so an exact comparison with 0.3048
  // would fail here.
  longIsland.linearUnitMetres = 1200.0 / 3937;
  longIsland.linearUnitName = "US survey foot";
  std::dynamic_pointer_cast<host::MemoryRaster>(feet->Raster())->SetSpatialReference(longIsland);
  map->AddLayer(feet);
  auto unknown = host::MakeRasterLayer("landcover_none", 4, 4, {0, 0, 40, 40});
  map->AddLayer(unknown);
  Open();
  QComboBox& grids = Combo("cboLCTheme");
  // A layer added later comes first, so index 0 is the grid without a system, 1 the one in feet
  // and 2 the one in metres. The indexes below rely on this order.
  ASSERT_EQ(Items(grids), (std::vector<std::string>{"landcover_none", "landcover_ft", "landcover"}));
  // The first grid has no system: the map's units stand.
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Feet");
  grids.setCurrentIndex(2);
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Meters");
  grids.setCurrentIndex(1);
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Feet");
  // Going back to the metre grid first makes the units Meters while the map stays in Feet. Moving
  // on to the grid without a system then shows that the current choice is kept and the map's units
  // are not applied again.
  grids.setCurrentIndex(2);
  grids.setCurrentIndex(0);
  EXPECT_EQ(Combo("cboLCUnits").currentText(), "Meters") << "a grid without a system leaves the choice";
}

TEST_F(ParamsLoadTest, EveryControlHasItsCaptionAndName) {
  AddSampleLayers();
  frmISParams& form = Open();
  const std::vector<std::pair<const char*, const char*>> labels = {
      {"lblAnalysisTheme", "Analysis Layer"}, {"lblAnalysisUnit", "Analysis Field"},
      {"lblLCTheme", "Land Cover Grid"},      {"lblLCUnits", "Land Cover Grid Units"},
      {"lblLCType", "Coefficient Set"},       {"lblWhichCoefficient", "Which Coefficient?"},
      {"lblOutputTheme", "Output Shapefile"}, {"lblThemeName", "Layer Name"},
      {"lblDSApply", "Apply"}};
  // The name is streamed into the failure message, since one assertion serves the whole table.
  for (const auto& [name, caption] : labels) EXPECT_EQ(Child<QLabel>(form, name).text(), caption) << name;
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"cmdOutputBrowse", "Browse..."}, {"cmdISRun", "Run"},     {"cmdISQuit", "Quit"},
      {"cmdISHelp", "Help"},            {"cmdDSAdd", "Add"},     {"cmdDSDelete", "Delete..."},
      {"optPopDensity_0", "High"},      {"optPopDensity_1", "Medium"},
      {"optPopDensity_2", "Low"},       {"optPopDensity_3", "Calculate"}};
  for (const auto& [name, caption] : buttons)
    EXPECT_EQ(Child<QAbstractButton>(form, name).text(), caption) << name;
  EXPECT_EQ(Child<QGroupBox>(form, "fraCoefficients").title(), "Coefficients");
  EXPECT_EQ(Child<QGroupBox>(form, "fraDSMain").title(), "Land Cover Change Scenarios");
  // The frames are checked one by one before the whole form, so that a failure names the frame
  // holding the unnamed control.
  for (const char* part : {"fraCoefficients", "fraDSMain", "fraDSContainer", "fraDSItems"})
    EXPECT_EQ(quaro::test::UnnamedControls(Child(form, part)), std::vector<std::string>{}) << part;
  EXPECT_EQ(quaro::test::UnnamedControls(form), std::vector<std::string>{});
}

TEST_F(ParamsLoadTest, MissingStoreIsToldAndTheDialogDoesNotOpen) {
  // The store has to be gone before Open, which is where the dialog tries to load it.
  std::filesystem::remove(coefficients::StorePath(work.path()));
  frmISParams& form = Open();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(prompts.Messages(),
            (std::vector<ui::ShownMessage>{{"Failed To Load XML - verify the file 'isprops.xml' is located in the " +
                                                work.path().string() + "/etc folder.",
                                            17, ""}}));
}

TEST_F(ParamsLoadTest, StoreWithoutSetsKeepsTheDialogClosedWithoutAWord) {
  // This store can be read but holds no coefficient sets. Unlike a missing file it brings no
  // message, so Loaded() is the sign that tells the caller.
  WriteStore(coefficients::clsISModelProperties{});
  frmISParams& form = Open();
  EXPECT_FALSE(form.Loaded());
  EXPECT_TRUE(prompts.Shown().empty());
  EXPECT_TRUE(reports.empty());
}

TEST_F(ParamsLoadTest, MapEventsRefillTheListsAndSwitchTheRunButton) {
  // The dialog opens on a map without layers, which leaves the lists empty and Run disabled.
  // Adding layers afterwards must reach it through map events, without a second Open.
  Open();
  auto& run = Child<QPushButton>(*dialog, "cmdISRun");
  EXPECT_FALSE(run.isEnabled());
  EXPECT_EQ(Combo("cboAnalysisTheme").count(), 0);

  AddSampleLayers();
  EXPECT_TRUE(run.isEnabled());
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"watersheds", "newparcels"}));
  EXPECT_EQ(Items(Combo("cboLCTheme")), std::vector<std::string>{"landcover"});

  // The user's choices follow their layers: a layer moved stays chosen,
  // with its field.
  Combo("cboAnalysisTheme").setCurrentIndex(1);
  EXPECT_EQ(Items(Combo("cboAnalysisUnit")), std::vector<std::string>{"PARCEL"});
  Combo("cboAnalysisUnit").setCurrentIndex(0);
  // The move shifts newparcels from index 1 to 0. A choice kept by index would now point at
  // watersheds, so it has to be kept by layer, and the refilled field list must get PARCEL back.
  map->MoveLayer(*watersheds, 2);
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), (std::vector<std::string>{"newparcels", "watersheds"}));
  EXPECT_EQ(Combo("cboAnalysisTheme").currentText(), "newparcels");
  EXPECT_EQ(Combo("cboAnalysisUnit").currentText(), "PARCEL");
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");

  // A chosen layer that goes takes its choice along; no other layer steps in.
  map->DeleteLayer(*newparcels);
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), std::vector<std::string>{"watersheds"});
  EXPECT_EQ(Combo("cboAnalysisTheme").currentIndex(), -1);
  EXPECT_EQ(Items(Combo("cboAnalysisUnit")), std::vector<std::string>{});
  EXPECT_EQ(Combo("cboLCTheme").currentText(), "landcover");

  // Opening a document refills the lists again. One entry must remain; filling without clearing
  // first would show watersheds twice.
  document->FireOpenDocument();
  EXPECT_EQ(Items(Combo("cboAnalysisTheme")), std::vector<std::string>{"watersheds"});

  dialog->close();
  // Closing must detach the dialog from the map, or later map events would still call into it.
  EXPECT_EQ(map->ListenerCount(), 0u);
  EXPECT_TRUE(reports.empty());
}

TEST_F(ParamsLoadTest, ReleasingTheMouseOverCalculateOpensTheDensityDialogTheKeyboardDoesNot) {
  AddSampleLayers();
  frmISParams& form = Open();
  form.show();
  // The space key checks the option without a mouse release. Pending events are processed before
  // the check, so an opening that was merely queued would show up too.
  QTest::keyClick(&Option(3), Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Option(3).isChecked());
  EXPECT_EQ(form.DensityDialog(), nullptr);

  // Clicking Medium shows that a mouse release over another option opens nothing, and it takes the
  // check away from Calculate before the click below.
  QTest::mouseClick(&Option(1), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Option(1).isChecked());
  EXPECT_EQ(form.DensityDialog(), nullptr);

  QTest::mouseClick(&Option(3), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Option(3).isChecked());
  ASSERT_NE(form.DensityDialog(), nullptr);
  EXPECT_TRUE(form.DensityDialog()->isVisible());
  EXPECT_TRUE(form.DensityDialog()->isModal());
}

TEST_F(ParamsLoadTest, QuitClosesTheDensityDialogAndTheDialog) {
  AddSampleLayers();
  frmISParams& form = Open();
  form.show();
  // The handler is called directly, in place of a simulated click, to have the density dialog
  // open.
  form.optPopDensity_MouseUp(3);
  // A QPointer turns null when its object is destroyed, so the deletion can be tested without
  // touching freed memory.
  QPointer<frmISPDensity> density = form.DensityDialog();
  ASSERT_TRUE(density);
  Child<QPushButton>(form, "cmdISQuit").click();
  // No event loop runs in the test, so objects waiting for deferred deletion are destroyed by
  // sending those events by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(density);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(map->ListenerCount(), 0u);
}

}  // namespace
}  // namespace quaro::setup::test
