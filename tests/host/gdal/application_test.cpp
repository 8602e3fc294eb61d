// The application: its extensions, document events and redraw hooks.

#include <gtest/gtest.h>

#include "host/gdal/gdal_host.h"
#include "util/error.h"

namespace quaro::host::gdal {
namespace {

// Writes its startup and shutdown to a log the test owns, so the entries can still be read once
// the application is gone.
struct CountingExtension : IExtension {
  explicit CountingExtension(std::vector<std::string>& log) : log(log) {}
  std::string Name() const override { return "Counting"; }
  void Startup(IApplication& application) override {
    // The entry tells whether the raster extension could already be found when this one started.
    log.push_back(application.FindExtension(kRasterExtensionProgId) ? "startup with raster" : "startup");
  }
  void Shutdown() override { log.push_back("shutdown"); }
  std::vector<std::string>& log;
};

TEST(GdalApplicationTest, RasterExtensionIsLoadedEnabledAndSettable) {
  auto app = MakeGdalApplication();
  IExtension* extension = app->FindExtension("ESRICORE.saextension.1");
  ASSERT_NE(extension, nullptr);
  auto* config = dynamic_cast<IExtensionConfig*>(extension);
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->State(), 1);
  // Set through the interface found by program id, read back through the application's accessor:
  // both must reach the same state.
  config->SetState(static_cast<int>(ExtensionState::Disabled));
  EXPECT_EQ(app->RasterExtension().State(), 2);
  // Adding an extension that is already loaded hands back the existing object.
  EXPECT_EQ(app->Extensions().AddExtension(kRasterExtensionProgId), extension);
  EXPECT_NE(app->RasterAnalysis(), nullptr);
  EXPECT_EQ(app->FindExtension("quaro_ext.clsExtension"), nullptr);
}

TEST(GdalApplicationTest, RegisteredExtensionsStartWhenAddedAndStopWithTheApplication) {
  std::vector<std::string> log;
  {
    auto app = MakeGdalApplication();
    int created = 0;
    app->Extensions().RegisterExtension("quaro_ext.clsExtension", [&] {
      ++created;
      return std::make_shared<CountingExtension>(log);
    });
    // Registering alone does not load the extension; AddExtension does.
    EXPECT_EQ(app->FindExtension("quaro_ext.clsExtension"), nullptr);
    IExtension* added = app->Extensions().AddExtension("QUARO_EXT.clsExtension");
    ASSERT_NE(added, nullptr);
    // Program ids match whatever their case, so this returns the loaded object and the factory has
    // run once; the list below keeps the spelling first added.
    EXPECT_EQ(app->Extensions().AddExtension("quaro_ext.clsExtension"), added);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(app->Extensions().AddExtension("nobody.Nothing"), nullptr);
    EXPECT_EQ(app->Extensions().LoadedProgIds(),
              (std::vector<std::string>{kRasterExtensionProgId, "QUARO_EXT.clsExtension"}));
  }
  // The inner block has destroyed the application by now, which is what shuts the extension down.
  EXPECT_EQ(log, (std::vector<std::string>{"startup with raster", "shutdown"}));
}

struct DocumentRecorder : IDocumentEvents {
  void OpenDocument() override { log.push_back("open"); }
  void NewDocument() override { log.push_back("new"); }
  std::vector<std::string> log;
};

TEST(GdalApplicationTest, DocumentFiresEventsAndCallsRedrawHooks) {
  auto app = MakeGdalApplication();
  GdalDocument& document = app->Document();
  DocumentRecorder recorder;
  {
    // Events arrive while the subscription lives; the open fired after this block must not reach
    // the recorder, so its log stays at two entries.
    Subscription subscription = document.Subscribe(recorder);
    document.FireOpenDocument();
    document.FireNewDocument();
  }
  document.FireOpenDocument();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"open", "new"}));

  int redraws = 0;
  document.SetRefreshHandler([&] { ++redraws; });
  document.Refresh();
  document.UpdateContents();
  // The handler runs once over the two calls above, as updating the contents does not redraw.
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(document.RefreshCount(), 1);
  EXPECT_EQ(document.ContentsUpdateCount(), 1);
  EXPECT_EQ(document.FocusMap().get(), &app->Map());
  EXPECT_THROW(document.SetFocusMap(nullptr), Error);
}

}  // namespace
}  // namespace quaro::host::gdal
