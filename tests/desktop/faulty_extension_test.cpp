// Nothing an extension throws ends the host: a library whose members throw
// still gets its menu, with what could be read.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "command_bars.h"
#include "component_host.h"
#include "component_registry.h"
#include "extension_loader.h"
#include "host/gdal/gdal_host.h"
#include "main_window.h"
#include "mnemonics.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

TEST(FaultyExtension, ThrowingMembersLeaveTheHostRunning) {
  TempDir dir;
  desktop::ComponentRegistry registry(QString::fromStdString((dir / "components.json").string()));
  ASSERT_EQ(desktop::RegisterLibrary(FAULTY_EXTENSION_PATH, registry), host::kOk);
  desktop::ComponentHost components(registry);
  auto application = host::gdal::MakeGdalApplication();

  // Its Startup throws: it isn't among the loaded extensions.
  desktop::LoadRegisteredExtensions(components, *application);
  EXPECT_EQ(application->FindExtension("faulty.clsExtension"), nullptr);
  for (const auto& entry : desktop::LoadedExtensions(*application)) EXPECT_NE(entry.progId, "faulty.clsExtension");

  {
    desktop::MainWindow window(*application, components);
    window.SetBatchMode(true);
    window.BuildCommandBars();
    ASSERT_EQ(window.Bars().Menus().size(), 1u);
    const QMenu& menu = *window.Bars().Menus().front();
    EXPECT_EQ(desktop::WithoutMnemonic(menu.title()), "Faulty");
    // The item that throws and the one naming no class are left out.
    ASSERT_EQ(menu.actions().size(), 1);
    QAction* boom = menu.actions().front();
    EXPECT_EQ(desktop::WithoutMnemonic(boom->text()), "Boom");
    EXPECT_EQ(boom->toolTip(), "Boom") << "a tooltip that throws falls back to the caption";
    EXPECT_FALSE(boom->isEnabled()) << "Enabled threw";
    boom->setEnabled(true);
    boom->trigger();  // OnClick throws an int
    EXPECT_FALSE(boom->isEnabled());
  }
  application.reset();
}

}  // namespace
}  // namespace quaro::test
