/*
 * Builds coefficient documents from plain values and provides the fixture that analysis dialog
 * tests derive from. SetUp writes the sample sets to the store and installs the recording log
 * before a test body runs; TearDown uninstalls the log while the fixture's members still exist.
 * Layers are not part of SetUp: a test that needs them calls AddSampleLayers itself. Child and
 * Items read a form's widgets back by object name and as plain strings.
 */
#pragma once

// A work folder with a coefficient store, an in-memory map with a grid and
// two polygon layers, scripted prompts and a recorded error log: what the
// analysis dialog tests share.

#include "support/error_reports.h"
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coefficients/coefficient_store.h"
#include "errors/error_handling.h"
#include "host/memory/memory_host.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::setup::test {

using RecordedErrorLog = quaro::test::RecordingErrorDialog;

inline coefficients::clsLCClass MakeClass(std::int32_t id, const std::string& name, float high, float med, float low) {
  coefficients::clsLCClass lcClass;
  lcClass.SetID(id);
  lcClass.SetLCName(name);
  lcClass.SetLCHigh(high);
  lcClass.SetLCMed(med);
  lcClass.SetLCLow(low);
  return lcClass;
}

inline coefficients::clsISLCDef MakeSet(const std::string& name, std::vector<coefficients::clsLCClass> classes) {
  coefficients::clsISLCDef set;
  set.SetLCType(name);
  // The classes parameter is the function's own copy, so its elements can be moved out without
  // touching the caller's.
  for (auto& lcClass : classes) set.LCClasses().Add(std::move(lcClass));
  return set;
}

// Sets "Urban" (Developed 2, Grassland 5) and "Rural" (Forest 4).
inline coefficients::clsISModelProperties SampleSets() {
  coefficients::clsISModelProperties document;
  document.ISLCDefs().Add(MakeSet("Urban", {MakeClass(2, "Developed", 90, 70, 50), MakeClass(5, "Grassland", 2, 2, 2)}));
  document.ISLCDefs().Add(MakeSet("Rural", {MakeClass(4, "Forest", 1, 1, 1)}));
  return document;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"etc", "temp", "output"}) std::filesystem::create_directories(work / sub);
    WriteStore(SampleSets());
    // The factory captures this, and every dialog it makes writes into reports, so it must not
    // stay installed after the fixture is gone.
    ErrorHandling::Install([this] { return std::make_unique<RecordedErrorLog>(&reports); }, nullptr);
    document->SetFocusMap(map);
    map->SetUnits(host::MapUnits::Meters);
  }
  void TearDown() override {
    ErrorHandling::ReleaseDialog();
    ErrorHandling::Install({}, nullptr);
  }

  void WriteStore(const coefficients::clsISModelProperties& sets) {
    // A failure here leaves WriteStore alone: SetUp still runs to its end, and GoogleTest then
    // skips the test body.
    ASSERT_TRUE(coefficients::PutISModelProperties(sets, coefficients::StorePath(work.path())));
  }

  // Top to bottom: landcover (grid), watersheds, newparcels.
  void AddSampleLayers() {
    // A layer added later lies above the earlier ones, so newparcels goes in first to end up at
    // the bottom. Tests pick layers by list index and depend on this order.
    newparcels = host::MakePolygonLayer("newparcels", {{"PARCEL", host::FieldType::Text}});
    map->AddLayer(newparcels);
    watersheds = host::MakePolygonLayer(
        "watersheds", {{"SHED_ID", host::FieldType::Text}, {"AREA", host::FieldType::Double},
                       {"CODE", host::FieldType::Integer}});
    map->AddLayer(watersheds);
    // Four cells across 40 units each way make a cell 40 / 4 = 10 metres wide under the reference
    // set below.
    landcover = host::MakeRasterLayer("landcover", 4, 4, {0, 0, 40, 40});
    host::SpatialReference metres;
    metres.name = "NAD83 / UTM zone 18N";
    metres.units = host::MapUnits::Meters;
    metres.linearUnitMetres = 1;
    metres.linearUnitName = "metre";
    std::dynamic_pointer_cast<host::MemoryRaster>(landcover->Raster())->SetSpatialReference(metres);
    map->AddLayer(landcover);
  }

  template <class Widget = QWidget>
  static Widget& Child(const QWidget& form, const char* name) {
    // The search covers all levels below the form and matches type as well as name, so a control
    // of another class counts as missing too.
    auto* widget = form.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control ") + name);
    return *widget;
  }

  static std::vector<std::string> Items(const QComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
    return items;
  }

  quaro::test::TempDir work;
  std::shared_ptr<host::MemoryDocument> document = std::make_shared<host::MemoryDocument>();
  // Takes document in its initializer, so document must stay declared above it.
  host::MemoryApplication application{document};
  host::MemoryMapPtr map = std::make_shared<host::MemoryMap>();
  ui::ScriptedPrompts prompts;
  std::vector<std::string> reports;
  // The three layer pointers are unset until AddSampleLayers runs.
  host::MemoryFeatureLayerPtr newparcels;
  host::MemoryFeatureLayerPtr watersheds;
  host::MemoryRasterLayerPtr landcover;
};

}  // namespace quaro::setup::test
