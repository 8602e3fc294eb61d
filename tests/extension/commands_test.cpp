/*
 * Clicks the commands as a host would and checks which windows, messages and error reports come of
 * it. The fixture builds an install folder, an in-memory application and two registered
 * extensions; a command finds the extension when it is created, and a click opens a window that
 * the extension's window set keeps. The state of the raster extension decides whether a click
 * opens its window, shows a message or ends in the error log. Prompts are scripted, so messages
 * are counted and compared without anyone answering them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "errors/error_handling.h"
#include "extension/cls_commands.h"
#include "extension/cls_extension.h"
#include "host/memory/memory_application.h"
#include "host/memory/memory_map.h"
#include "host/memory/memory_raster.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"
#include "viewers/error_log_window.h"
#include "viewers/object_names.h"

namespace quaro::ext {
namespace {

constexpr const char* kRaster = host::kRasterExtensionProgId;

struct OpenedWindow {
  int subType;
  WindowKind kind;
  const char* formName;
  const char* title;
};

// Subtypes 2 and 3 have the same kind and form name, so only the title tells them apart. Code that
// loops over this table therefore visits that window twice.
const OpenedWindow kWindows[] = {
    {1, WindowKind::Analysis, "frmISParams", "Quarolin Tool"},
    {2, WindowKind::LayerReports, "frmISTParams", "QUARO Parameters"},
    {3, WindowKind::LayerReports, "frmISTParams", "QUARO Metadata"},
    {4, WindowKind::Coefficients, "frmISModelProps", "Change Coefficients"},
    {5, WindowKind::Help, "frmHelpBrowser2", "Quarolin Tool Help"},
    {6, WindowKind::About, "frmISAbout", "About Quarolin Tool"},
};

// Counts visible windows only, so one that is closed but not yet deleted is left out.
int OpenWindowsNamed(const char* formName) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == formName && widget->isVisible()) ++count;
  return count;
}

class Commands : public ::testing::Test {
 protected:
  // The members are built before this body runs, in the order they are declared: the install
  // folder has to come before the extension, which takes its path. The body then adds the help
  // page and the coefficient file, registers both extensions, and starts the extension before
  // enabling it.
  Commands() {
    std::filesystem::create_directory(install / "help");
    test::WriteFile(install / "help" / "is_index.html", "<html><body><p>help</p></body></html>");
    std::filesystem::create_directory(install / "etc");
    std::filesystem::copy_file(test::SourceDir() / "data" / "etc" / "isprops.xml", install / "etc" / "isprops.xml");
    raster->SetStateSilently(1);
    extensions().Register(kRaster, raster);
    extensions().Register("QUARO_EXT.clsExtension", extension);
    extension->Startup(application);
    extension->SetState(1);
  }
  // Shutdown runs while the application and both extensions are still whole, since members are
  // destroyed only after this body ends.
  ~Commands() override { extension->Shutdown(); }

  host::MemoryExtensionManager& extensions() { return application.MemoryExtensions(); }

  // The subtype is set before OnCreate, the same order in which the entry-point test sets up the
  // commands listed by the menu.
  std::unique_ptr<clsCommands> Command(int subType) {
    auto command = std::make_unique<clsCommands>();
    command->SetSubType(subType);
    command->OnCreate(&application);
    return command;
  }

  QWidget* Window(WindowKind kind) { return extension->Windows().Window(kind); }
  // Relies on the window set giving null for a kind that isn't open.
  bool AnyWindowOpen() {
    for (const OpenedWindow& window : kWindows)
      if (Window(window.kind)) return true;
    return false;
  }
  int MessageCount() const { return prompts->Count(ui::PromptKind::Message); }

  test::TempDir install;
  std::shared_ptr<ui::ScriptedPrompts> prompts = std::make_shared<ui::ScriptedPrompts>();
  std::shared_ptr<clsExtension> extension =
      std::make_shared<clsExtension>(ExtensionEnvironment{install.path(), prompts});
  std::shared_ptr<host::FakeExtension> raster = std::make_shared<host::FakeExtension>("raster analysis");
  host::MemoryApplication application;
};

TEST_F(Commands, EnabledOnlyWhileTheExtensionIsEnabled) {
  const std::pair<int, bool> states[] = {{0, false}, {1, true}, {2, false}, {4, false}, {1, true}};
  std::vector<std::unique_ptr<clsCommands>> commands;
  // The commands are made once, before the state changes, so each Enabled call has to read the
  // current state and not one remembered from creation. The second 1 in the list shows that
  // disabling isn't final.
  for (int subType = 1; subType <= 6; ++subType) commands.push_back(Command(subType));
  for (auto [state, enabled] : states) {
    extension->SetState(state);
    for (auto& command : commands) EXPECT_EQ(command->Enabled(), enabled) << command->Caption() << " state " << state;
  }
}

TEST_F(Commands, DisabledForGoodWhenTheExtensionWasNotFoundAtCreation) {
  // Registered but not loaded, the extension isn't found by OnCreate. Registering it as loaded
  // afterwards doesn't help this command, because the search isn't repeated; the command made at
  // the end of the test does find it.
  extensions().Register("QUARO_EXT.clsExtension", extension, /*loaded=*/false);
  auto command = Command(1);
  extensions().Register("quaro_ext.clsextension", extension);
  extension->SetState(1);
  EXPECT_FALSE(command->Enabled());

  clsCommands withoutHook;
  withoutHook.SetSubType(1);
  // OnCreate accepts a null application; the command then stays disabled.
  withoutHook.OnCreate(nullptr);
  EXPECT_FALSE(withoutHook.Enabled());
  EXPECT_TRUE(Command(1)->Enabled()) << "a command made now finds it";
}

TEST_F(Commands, DisabledWhenTheWorkFoldersCantBeMade) {
  // A plain file named temp blocks the folder that reading an enabled state has to make. That read
  // fails, and the command answers false instead of letting the error out to the caller.
  test::WriteFile(install / "temp", "not a folder");
  EXPECT_FALSE(Command(1)->Enabled());
}

TEST_F(Commands, SpatialAnalystDisabledShowsOnlyTheMessageForEveryCommand) {
  raster->SetStateSilently(2);
  for (int subType = 1; subType <= 6; ++subType) {
    // Messages pile up in the shared prompts, so they are cleared each round; otherwise the
    // comparison with a single message would fail from the second subtype on.
    prompts->Clear();
    Command(subType)->OnClick();
    EXPECT_EQ(prompts->Messages(),
              (std::vector<ui::ShownMessage>{{"Spatial Analyst Extension required to run Quarolin.", 48, ""}}))
        << subType;
    EXPECT_FALSE(AnyWindowOpen()) << subType;
  }
}

TEST_F(Commands, OpenTheirWindowsUnlessSpatialAnalystIsDisabled) {
  // State 2 is the one that stops the commands, as the test above shows; 1, 4 and 0 all let the
  // windows open.
  for (int rasterState : {1, 4, 0}) {
    raster->SetStateSilently(rasterState);
    for (const OpenedWindow& expected : kWindows) {
      // The command is a temporary, gone at the end of this statement. The window outlives it
      // because the extension's window set keeps it.
      Command(expected.subType)->OnClick();
      QWidget* window = Window(expected.kind);
      ASSERT_NE(window, nullptr) << expected.subType << " with Spatial Analyst state " << rasterState;
      EXPECT_EQ(window->objectName(), expected.formName);
      EXPECT_EQ(window->windowTitle(), expected.title);
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(window->parentWidget(), nullptr) << "no owner";
      EXPECT_FALSE(window->isModal());
      EXPECT_EQ(test::UnnamedControls(*window), std::vector<std::string>{}) << expected.formName;
      window->close();
    }
    // Deleting a closed window is a posted event, and no event loop runs here to deliver it.
    // Sending it by hand clears the old windows before the next raster state opens its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(MessageCount(), 0) << prompts->Describe();
}

TEST_F(Commands, TheEditorCalibratesOnTheMapsGridsThroughTheHost) {
  // Each layer added goes on top: the map shows nlcd first.
  for (const char* name : {"impervious", "nlcd"}) {
    auto grid = std::make_shared<host::MemoryRaster>(name, 2, 2, host::Envelope{0, 0, 60, 60});
    grid->SetLocation("/data", std::string("/data/") + name + ".tif");
    application.FocusMemoryMap().AddLayer(application.CreateRasterLayer(grid));
  }
  Command(4)->OnClick();
  QWidget* editor = Window(WindowKind::Coefficients);
  ASSERT_NE(editor, nullptr);
  auto* calibrate = editor->findChild<QPushButton*>("CmdCalibrate");
  ASSERT_NE(calibrate, nullptr);
  ASSERT_TRUE(calibrate->isEnabled());
  std::vector<std::string> offered;
  // The calibration dialog is modal, so the click below doesn't return until the dialog closes.
  // The timer has to be set first: it fires inside the dialog's own event loop, fills in the
  // dialog and dismisses it.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a dialog the list of offered grids stays empty, and the comparison after the click
    // fails instead of a null pointer being used.
    if (!dialog) return;
    auto* grids = dialog->findChild<QComboBox*>("cboLandCover");
    for (int i = 0; i < grids->count(); ++i)
      offered.push_back(grids->itemText(i).toStdString() + "=" + grids->itemData(i).toString().toStdString());
    dialog->findChild<QLineEdit*>("txtSetName")->setText("Measured");
    // The in-memory host can't calibrate: the dialog says so as an error.
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCalibrate"), Qt::LeftButton);
    // Ends the modal loop; without this the click that opened the dialog would never return.
    dialog->reject();
  });
  QTest::mouseClick(calibrate, Qt::LeftButton);
  // Grids are offered from the top of the map down, each with its full path as item data: nlcd was
  // added last and so comes first.
  EXPECT_EQ(offered, (std::vector<std::string>{"nlcd=/data/nlcd.tif", "impervious=/data/impervious.tif"}));
  ASSERT_EQ(MessageCount(), 1) << prompts->Describe();
  EXPECT_NE(prompts->MessageTexts().front().find("This host can't calibrate coefficient sets"), std::string::npos);
  editor->close();
}

TEST_F(Commands, OneWindowPerCommandBroughtForwardWithoutLoadingAgain) {
  // With the page gone, each load of the help window gives one message, so the message count
  // doubles as a count of loads.
  std::filesystem::remove(install / "help" / "is_index.html");
  auto help = Command(5);
  help->OnClick();
  QWidget* first = Window(WindowKind::Help);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(MessageCount(), 1) << "the missing page is told when the window loads";
  first->showMinimized();

  help->OnClick();
  // A second command object with the same subtype must reach the same window, so the window
  // belongs to the kind and not to the command.
  Command(5)->OnClick();
  EXPECT_EQ(Window(WindowKind::Help), first);
  EXPECT_EQ(OpenWindowsNamed("frmHelpBrowser2"), 1);
  EXPECT_FALSE(first->isMinimized()) << "brought forward";
  EXPECT_EQ(MessageCount(), 1) << "loading doesn't run again";

  first->close();
  // Delivers the pending deletion, so the next click has to build and load a new window; that load
  // brings the count to 2.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  help->OnClick();
  EXPECT_NE(Window(WindowKind::Help), nullptr);
  EXPECT_EQ(MessageCount(), 2) << "a closed window is made anew";
}

// The build names the library file after its version: libquaro_ext.so.8.0.2.
std::string LibraryFileVersion() {
  // Three dotted numbers are required after the .so, so the plain libquaro_ext.so name is passed
  // over. From a name ending in .so.8.0.2 the capture is 8.0.2.
  for (const auto& entry : std::filesystem::directory_iterator(test::InstallDir())) {
    auto match = QRegularExpression(R"(^libquaro_ext\.so\.(\d+\.\d+\.\d+)$)")
                     .match(QString::fromStdString(entry.path().filename().string()));
    if (match.hasMatch()) return match.captured(1).toStdString();
  }
  // This text can't equal a version label, so a missing file shows up as a readable mismatch in
  // the test.
  return "no versioned library file";
}

TEST_F(Commands, AboutShowsTheLibrarysOwnVersion) {
  Command(6)->OnClick();
  QWidget* about = Window(WindowKind::About);
  ASSERT_NE(about, nullptr);
  auto* version = about->findChild<QLabel*>("lblVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text().toStdString(), "Version " + LibraryFileVersion());
}

TEST_F(Commands, ParametersAndMetadataShareTheViewer) {
  Command(2)->OnClick();
  QWidget* viewer = Window(WindowKind::LayerReports);
  ASSERT_NE(viewer, nullptr);
  // The viewer is still open from the Parameters command, so Metadata must reuse it: same pointer,
  // new title, still one window.
  Command(3)->OnClick();
  EXPECT_EQ(Window(WindowKind::LayerReports), viewer);
  EXPECT_EQ(viewer->windowTitle(), "QUARO Metadata");
  EXPECT_EQ(OpenWindowsNamed("frmISTParams"), 1);
}

TEST_F(Commands, SpatialAnalystMissingOrUnreadableIsReportedAndOpensNothing) {
  // The cases run in order on one fixture. The second registers the raster extension as loaded
  // again, undoing the first, before it makes the state reads fail.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* number;
  } cases[] = {
      {"missing", [&] { extensions().Register(kRaster, raster, /*loaded=*/false); }, "\t91\n"},
      {"state unreadable",
       [&] {
         extensions().Register(kRaster, raster);
         raster->FailStateReads(true);
       },
       "\t-2147467259\n"},
  };
  for (const Case& c : cases) {
    c.arrange();
    Command(6)->OnClick();
    EXPECT_FALSE(AnyWindowOpen()) << c.what;
    EXPECT_EQ(MessageCount(), 0) << c.what;
    // The cast gives null both when there is no dialog and when the dialog is of another type, so
    // it also proves which kind was put up.
    auto* log = dynamic_cast<viewers::QtErrorDialog*>(ErrorHandling::Dialog());
    ASSERT_NE(log, nullptr) << "the extension put up the error-log window";
    EXPECT_TRUE(log->Visible());
    QString text = log->Window()->Text();
    EXPECT_TRUE(text.contains(QString("\tICommand_OnClick clsCommands \n\nError Number \n") + c.number))
        << c.what << "\n" << text.toStdString();
    // Closed here so that the visibility check in the next case shows the log being put up again.
    log->Window()->close();
  }
}

TEST_F(Commands, SubtypeOutsideTheSixOpensNothing) {
  // 0 and 7 lie just outside the range 1 to 6. Such a click is ignored quietly: no window, no
  // message and no error report.
  for (int subType : {0, 7}) Command(subType)->OnClick();
  EXPECT_FALSE(AnyWindowOpen());
  EXPECT_EQ(MessageCount(), 0);
  EXPECT_EQ(ErrorHandling::Dialog(), nullptr);
}

TEST_F(Commands, ShutdownClosesEveryWindowTheCommandsOpened) {
  // One command for each of four window kinds, all open together, so Shutdown has several to close
  // at once.
  for (int subType : {1, 4, 5, 6}) Command(subType)->OnClick();
  for (const char* formName : {"frmISParams", "frmISModelProps", "frmHelpBrowser2", "frmISAbout"})
    ASSERT_EQ(OpenWindowsNamed(formName), 1) << formName;
  // The fixture's destructor calls Shutdown again, so a second call has to do no harm.
  extension->Shutdown();
  for (const char* formName : {"frmISParams", "frmISModelProps", "frmHelpBrowser2", "frmISAbout"})
    EXPECT_EQ(OpenWindowsNamed(formName), 0) << formName << " is left without its application";
}

TEST_F(Commands, ShutdownTakesTheErrorLogDown) {
  extensions().Register(kRaster, raster, /*loaded=*/false);
  // The missing raster extension makes this click report an error, and that is what creates the
  // dialog.
  Command(1)->OnClick();
  ASSERT_NE(ErrorHandling::Dialog(), nullptr);
  extension->Shutdown();
  EXPECT_EQ(ErrorHandling::Dialog(), nullptr);
}

}  // namespace
}  // namespace quaro::ext
