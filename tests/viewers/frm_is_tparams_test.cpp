/*
 * Tests the viewer that shows the report file belonging to a map layer. Layers live in an
 * in-memory map and reports in temporary folders; a layer is listed when its folder holds a file
 * with the layer's name and the wanted extension. Activate fills the lists and shows the first
 * report, and choosing another layer loads its file. Messages go to scripted prompts, so nothing
 * waits for a user.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "errors/error_handling.h"
#include "host/memory/memory_host.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"
#include "viewers/frm_is_tparams.h"
#include "viewers/object_names.h"

namespace quaro::viewers {
namespace {

using host::FieldType;

// Holds a document with one map, two report folders and at most one viewer. Tests add layers and
// write reports, then call Open and Activate; opening alone lists nothing that they rely on.
class LayerReportsViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { document->SetFocusMap(map); }

  // A polygon layer whose data lies in `folder`, put on top of the map.
  host::MemoryFeatureLayerPtr AddLayer(const std::string& name, const std::filesystem::path& folder) {
    auto layer = host::MakePolygonLayer(name, {{"ID", FieldType::Integer}});
    // The viewer looks for reports in this folder, so two layers can have theirs in different
    // places.
    layer->MemoryClass()->SetWorkspacePath(folder.string());
    map->AddLayer(layer);
    return layer;
  }
  static void Report(const std::filesystem::path& path, const std::string& text) { quaro::test::WriteFile(path, text); }

  frmISTParams* Open(const std::string& fileType) {
    // The viewer deletes itself on closing. The QPointer then turns null, so a test can see that
    // it is gone and TearDown doesn't delete it twice.
    viewer = new frmISTParams(application, fileType, prompts);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    return viewer;
  }
  QComboBox& Layers() { return *viewer->findChild<QComboBox*>("cboSelLayers"); }
  QListWidget& Folders() { return *viewer->findChild<QListWidget*>("lstSelLayers"); }
  QString Text() { return viewer->findChild<QPlainTextEdit*>("txtTParams")->toPlainText(); }
  // Deletes a viewer still open while the application, map and prompts it was given exist; the
  // members are destroyed after this. Deleting null does nothing.
  void TearDown() override { delete viewer.data(); }

  quaro::test::TempDir folderA;
  quaro::test::TempDir folderB;
  std::shared_ptr<host::MemoryDocument> document = std::make_shared<host::MemoryDocument>();
  // Declared after `document`, because members are initialized in this order and the application
  // takes the document.
  host::MemoryApplication application{document};
  host::MemoryMapPtr map = std::make_shared<host::MemoryMap>();
  ui::ScriptedPrompts prompts;
  QPointer<frmISTParams> viewer;
};

TEST_F(LayerReportsViewerTest, ListsLayersWithReportsInMapOrderAndShowsTheFirstAtOnce) {
  AddLayer("parcels", folderA.path());
  AddLayer("noreport", folderA.path());
  AddLayer("sheds", folderB.path());
  AddLayer("roads", folderA.path());
  Report(folderA / "parcels.prm", "parcels report\r\nline 2\r\n");
  Report(folderB / "sheds.prm", "sheds report");
  Report(folderA / "roads.prm", "roads report");
  // The wrong extension for a "prm" viewer, so this layer stays off the list.
  Report(folderA / "noreport.met", "metadata only");

  Open("prm")->Activate();
  EXPECT_EQ(Layers().count(), 3);
  // AddLayer puts a layer on top, so the last one added comes first.
  EXPECT_EQ(Layers().itemText(0), "roads");
  EXPECT_EQ(Layers().itemText(1), "sheds");
  EXPECT_EQ(Layers().itemText(2), "parcels");
  // The hidden folder list runs in step with the layer list: row 1 holds the folder of layer 1,
  // with a slash at its end. If the two drifted apart, a layer would be looked up in another one's
  // folder.
  EXPECT_EQ(Folders().item(1)->text().toStdString(), folderB.path().string() + "/");
  EXPECT_TRUE(Folders().isHidden());
  EXPECT_EQ(Layers().currentIndex(), 0);
  EXPECT_EQ(Folders().currentRow(), 0);
  EXPECT_EQ(Text(), "roads report");
  EXPECT_EQ(viewer->windowTitle(), "QUARO Parameters for roads.shp");

  // A real key press makes the combo send activated, as a user's choice does; setCurrentIndex
  // alone would not.
  QTest::keyClick(&Layers(), Qt::Key_Down);
  EXPECT_EQ(Folders().currentRow(), 1);
  EXPECT_EQ(Text(), "sheds report");
  EXPECT_EQ(viewer->windowTitle(), "QUARO Parameters for sheds.shp");
  EXPECT_TRUE(prompts.Shown().empty());
  EXPECT_EQ(quaro::test::UnnamedControls(*viewer), std::vector<std::string>{});
  EXPECT_EQ(viewer->findChild<QLabel*>("lblSelLayer")->text(), "Select a &Layer:");
  EXPECT_EQ(viewer->findChild<QPushButton*>("cmdClose")->text(), "&Close");
}

TEST_F(LayerReportsViewerTest, MetadataKindReadsTheMetFiles) {
  AddLayer("parcels", folderA.path());
  Report(folderA / "parcels.prm", "parameters");
  Report(folderA / "parcels.met", "metadata");
  Open("met")->Activate();
  EXPECT_EQ(Text(), "metadata");
  EXPECT_EQ(viewer->windowTitle(), "QUARO Metadata for parcels.shp");
}

TEST_F(LayerReportsViewerTest, NoLayerWithAReportSaysSoAndCloses) {
  struct Case {
    const char* fileType;
    ui::ShownMessage message;
  };
  const Case cases[] = {
      {"prm", {"There are no layers with an associated \"Parameters\" file.", 0, "No Parameter Files"}},
      {"met", {"There are no layers with an associated \"Metadata\" file.", 0, "No Metadata Files"}},
  };
  // Inside a group, renamed since the run, or with a broken source: not found.
  auto group = std::make_shared<host::MemoryGroupLayer>("group");
  auto inner = host::MakePolygonLayer("inner", {{"ID", FieldType::Integer}});
  inner->MemoryClass()->SetWorkspacePath(folderA.path().string());
  group->Add(inner);
  map->AddLayer(group);
  // Its report is still named "renamed.prm", which no longer matches the layer's name.
  AddLayer("renamed", folderA.path())->SetName("renamed later");
  AddLayer("broken", folderA.path())->SetValid(false);
  for (const char* name : {"inner", "renamed", "broken"}) {
    Report(folderA / (std::string(name) + ".prm"), "x");
    Report(folderA / (std::string(name) + ".met"), "x");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileType);
    // Drops the messages of the case before, so that the comparison below sees just one.
    prompts.Clear();
    // Shown first, so that the check for an invisible window proves that Activate closed it.
    Open(c.fileType)->show();
    viewer->Activate();
    EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{c.message});
    EXPECT_FALSE(viewer->isVisible());
    // Delete-on-close posts a deferred delete, which no running event loop would handle here;
    // sending it by hand lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
  }
}

TEST_F(LayerReportsViewerTest, EachActivationListsAnew) {
  AddLayer("parcels", folderA.path());
  Report(folderA / "parcels.prm", "first");
  Open("prm")->Activate();
  EXPECT_EQ(Layers().count(), 1);
  AddLayer("sheds", folderA.path());
  Report(folderA / "sheds.prm", "second");
  viewer->show();
  // Goes through the window system this time instead of calling Activate, to check that gaining
  // focus lists the layers again.
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
  EXPECT_EQ(Layers().count(), 2);
  // The new layer lies on top, so it is now the first one and its report is shown.
  EXPECT_EQ(Text(), "second");
}

TEST_F(LayerReportsViewerTest, ARenamedLayerIsListedByItsNewNameAndTheShownLayerStays) {
  auto parcels = AddLayer("parcels", folderA.path());
  auto sheds = AddLayer("sheds", folderA.path());
  Report(folderA / "parcels.prm", "parcels");
  Report(folderA / "parcels_2020.prm", "parcels 2020");
  Report(folderA / "sheds.prm", "sheds");
  Open("prm")->show();
  viewer->Activate();
  // The index is set first and the signal sent by hand, because QComboBox sends activated for user
  // actions alone. Index 1 is "parcels", since "sheds" was added later and lies above it.
  Layers().setCurrentIndex(1);
  emit Layers().activated(1);
  ASSERT_EQ(Text(), "parcels");

  // The shown layer renamed to a name that has a report: it stays shown.
  map->RenameLayer(*parcels, "parcels_2020");
  ASSERT_EQ(Layers().count(), 2);
  EXPECT_EQ(Layers().itemText(1), "parcels_2020");
  EXPECT_EQ(Layers().currentIndex(), 1);
  // The text changes with the name: the same layer now points to parcels_2020.prm.
  EXPECT_EQ(Text(), "parcels 2020");
  EXPECT_EQ(viewer->windowTitle(), "QUARO Parameters for parcels_2020.shp");

  // Another one renamed away from its report drops out of the list.
  map->RenameLayer(*sheds, "sheds_old");
  // The shown layer moves from index 1 to 0 here, yet its text stays: the selection follows the
  // layer, not the row.
  ASSERT_EQ(Layers().count(), 1);
  EXPECT_EQ(Layers().itemText(0), "parcels_2020");
  EXPECT_EQ(Text(), "parcels 2020");

  // The last one too: the viewer says so and closes, as when it lists.
  map->RenameLayer(*parcels, "parcels_old");
  const ui::ShownMessage none{"There are no layers with an associated \"Parameters\" file.", 0, "No Parameter Files"};
  EXPECT_EQ(prompts.Messages(), std::vector<ui::ShownMessage>{none});
  EXPECT_FALSE(viewer->isVisible());
}

TEST_F(LayerReportsViewerTest, TwoLayersOfOneNameShowTheSameFile) {
  AddLayer("parcels", folderA.path());
  AddLayer("parcels", folderA.path());
  Report(folderA / "parcels.prm", "shared");
  Open("prm")->Activate();
  ASSERT_EQ(Layers().count(), 2);
  // Equal names must not confuse the lookup: the second row has a folder of its own, which here
  // leads to the same file.
  Layers().setCurrentIndex(1);
  emit Layers().activated(1);
  EXPECT_EQ(Text(), "shared");
}

TEST_F(LayerReportsViewerTest, ReportGoneSinceListingKeepsTheTextAndIsReported) {
  std::vector<std::string> reports;
  // Keeps the reports in a vector outside itself, because the error module owns the dialog and the
  // test needs them after the call.
  struct Log final : IErrorDialog {
    explicit Log(std::vector<std::string>& out) : out_(out) {}
    void AppendErrorText(const std::string& text) override { out_.push_back(text); }
    void SetVisible(bool) override {}
    bool Visible() const override { return false; }
    std::vector<std::string>& out_;
  };
  ErrorHandling::Install([&] { return std::make_unique<Log>(reports); }, nullptr);
  AddLayer("parcels", folderA.path());
  AddLayer("sheds", folderA.path());
  Report(folderA / "parcels.prm", "parcels");
  Report(folderA / "sheds.prm", "sheds");
  Open("prm")->Activate();
  // Removed after listing, so the row is still there but its file can't be read when chosen.
  std::filesystem::remove(folderA / "parcels.prm");
  Layers().setCurrentIndex(1);
  emit Layers().activated(1);
  EXPECT_EQ(Text(), "sheds");
  ASSERT_EQ(reports.size(), 1u);
  // The report names the handler and the form in which the error was caught.
  EXPECT_NE(reports[0].find("cboSelLayers_Click frmISTParams"), std::string::npos) << reports[0];
  // The log refers to the local vector, so it has to be released before this test returns.
  ErrorHandling::ReleaseDialog();
  ErrorHandling::Install({}, nullptr);
}

TEST_F(LayerReportsViewerTest, ListingErrorIsToldInTwoPlainBoxes) {
  // Undoes what SetUp set: without a map in focus the listing fails.
  document->SetFocusMap(nullptr);
  Open("prm")->Activate();
  ASSERT_EQ(prompts.Messages().size(), 2u) << prompts.Describe();
  EXPECT_EQ(prompts.Messages()[0].style, 0);
  // The first box carries the error number, 91; the second, checked below, is empty in text and
  // title.
  EXPECT_NE(prompts.Messages()[0].text.find(" 91"), std::string::npos) << prompts.Describe();
  EXPECT_EQ(prompts.Messages()[1], (ui::ShownMessage{"", 0, ""}));
}

}  // namespace
}  // namespace quaro::viewers
