// quaro-desktop: the Qt host application.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

#include "command_bars.h"
#include "command_line.h"
#include "component_host.h"
#include "component_registry.h"
#include "extension_loader.h"
#include "host/gdal/gdal_host.h"
#include "main_window.h"
#include "memory_return.h"
#include "util/installation_layout.h"

namespace {

using namespace quaro::desktop;

// Counted from the moment the timer is set, just before the event loop starts. The commands wait
// on a timer of 0 ms, so they start before the picture is taken.
constexpr int kScreenshotDelayMilliseconds = 200;

// Writes the text in the local 8-bit encoding and ends the line, so callers pass it without a
// newline.
void Print(FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fputc('\n', stream);
}

// The extension library of this installation: <bin>/../lib/quaro.
QString InstalledExtensionLibrary() {
  // applicationDirPath needs the application object, so this may be called only after main has
  // made it.
  const std::filesystem::path folder =
      quaro::ExtensionFolderOfProgram(QCoreApplication::applicationDirPath().toStdString());
  return QString::fromStdString((folder / "libquaro_ext.so").string());
}

// Registers or unregisters one library and returns the exit code of the program, without opening a
// window. When both options are set, registration wins.
int RunRegistration(const CommandLine& options, ComponentRegistry& registry) {
  const bool registering = !options.registerLibrary.isEmpty();
  // Made absolute against the working directory, so ext/a.so given in /opt becomes /opt/ext/a.so
  // in the call and in the messages.
  const QString library = QFileInfo(registering ? options.registerLibrary : options.unregisterLibrary).absoluteFilePath();
  const int result = registering ? RegisterLibrary(library.toStdString(), registry)
                                 : UnregisterLibrary(library.toStdString(), registry);
  if (result != quaro::host::kOk) {
    Print(stderr, QString("quaro-desktop: %1 of %2 failed (%3)")
                      .arg(registering ? "registration" : "unregistration", library)
                      .arg(result));
    return 1;
  }
  Print(stdout, QString("%1 %2 in %3").arg(registering ? "Registered" : "Unregistered", library, registry.FilePath()));
  return 0;
}

int RunWindow(const CommandLine& options, ComponentRegistry& registry, QApplication& qt) {
  // With an empty registry the installed library is registered first, so that a fresh installation
  // starts with its extensions. The existence test comes first because canonicalFilePath gives an
  // empty string for a missing file.
  if (registry.IsEmpty() && QFileInfo::exists(InstalledExtensionLibrary())) {
    RegisterLibrary(QFileInfo(InstalledExtensionLibrary()).canonicalFilePath().toStdString(), registry);
  }
  ComponentHost components(registry);
  // The application (and the extensions it holds) goes before the
  // libraries that hold their code.
  std::shared_ptr<quaro::host::gdal::GdalApplication> application = quaro::host::gdal::MakeGdalApplication();
  // Done before the window is made, since its command bars are built from the same components and
  // application.
  LoadRegisteredExtensions(components, *application);

  // Declared outside the block because the timer handlers write to it by reference, and the window
  // is destroyed before it is returned.
  int status = 0;
  {
    MainWindow window(*application, components);
    // Both options run without a user, and a message box would wait for an answer.
    const bool batch = options.dumpMenus || !options.screenshot.isEmpty();
    // Must come before the files are added: AddLayerFile asks for a layer name, and Tell opens
    // message boxes, unless this is set.
    window.SetBatchMode(batch);
    window.BuildCommandBars();
    window.AddLayerFiles(options.files);

    if (options.dumpMenus) {
      for (const QString& line : window.Bars().Describe()) Print(stdout, line);
      return 0;
    }
    // Exit ends the application even when a window of its own was left
    // somewhere hidden.
    QObject::connect(&window, &MainWindow::closed, &qt, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    // Runs once the event loop has started. An unknown caption sets the exit code to 1, but the
    // commands after it still run.
    QTimer::singleShot(0, &window, [&] {
      for (const QString& caption : options.commands) {
        if (QAction* command = window.Bars().FindCommand(caption)) {
          command->trigger();
        } else {
          Print(stderr, "quaro-desktop: no command " + caption);
          status = 1;
        }
      }
    });
    if (!options.screenshot.isEmpty()) {
      QTimer::singleShot(kScreenshotDelayMilliseconds, &window, [&] {
        if (!window.grab().save(options.screenshot, "PNG")) {
          Print(stderr, "quaro-desktop: cannot write " + options.screenshot);
          status = 1;
        }
        // As the user leaves: the windows the commands opened go too.
        if (!window.close()) {
          // A refused close does not emit closed, so nothing else would end the event loop here.
          Print(stderr, "quaro-desktop: a window refused to close");
          status = 1;
          qt.quit();
        }
      });
    }
    const int loop = qt.exec();
    // A failure noted by a handler outranks the result of the loop: status 1 with loop 0 gives 1.
    if (status == 0) status = loop;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ReturnLargeBlocksAtOnce();
  QApplication qt(argc, argv);
  QCoreApplication::setOrganizationName("quaro");
  QCoreApplication::setApplicationName("quaro-desktop");

  // An error outranks help, and help outranks version. The exit code is 2 for a bad command line
  // and 1 for a failed run.
  const CommandLine options = ParseCommandLine(QCoreApplication::arguments());
  if (!options.error.isEmpty()) {
    Print(stderr, "quaro-desktop: " + options.error);
    return 2;
  }
  if (options.help) {
    Print(stdout, HelpText());
    return 0;
  }
  if (options.version) {
    Print(stdout, VersionText());
    return 0;
  }
  // The registry is made inside the try, so an error in reading it also ends in a message and exit
  // code 1.
  try {
    ComponentRegistry registry(ComponentRegistry::DefaultPath());
    if (!options.registerLibrary.isEmpty() || !options.unregisterLibrary.isEmpty()) {
      return RunRegistration(options, registry);
    }
    return RunWindow(options, registry, qt);
  } catch (const std::exception& error) {
    Print(stderr, QString("quaro-desktop: %1").arg(QString::fromUtf8(error.what())));
    return 1;
  }
}
