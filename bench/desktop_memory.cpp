// The desktop's memory with a large layer: the main window at a given size
// (offscreen), the layer added and drawn at full extent, then classed by a
// field as a result is, its attribute table opened and sorted, then the
// layer removed. Prints the resident and peak memory after each step, from
// /proc/self/status.
//
//   desktop_memory SHAPEFILE FIELD [WIDTH HEIGHT]

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "attribute_table_model.h"
#include "attribute_table_window.h"
#include "component_host.h"
#include "component_registry.h"
#include "host/gdal/gdal_host.h"
#include "host/layer.h"
#include "main_window.h"
#include "map_canvas.h"
#include "memory_return.h"

namespace {

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}

// The step's memory, and the seconds since the step before.
void Report(const char* step) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last = Clock::now();
  const Clock::time_point now = Clock::now();
  std::printf("%-40s resident %7.1f MiB   peak %7.1f MiB   %6.2f s\n", step, StatusMiB("VmRSS"), StatusMiB("VmHWM"),
              std::chrono::duration<double>(now - last).count());
  std::fflush(stdout);
  last = now;
}

// Lets the window do what it does once the user is done (posted events,
// timers of no delay).
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  loop.exec();
  // Windows closed for good go as the application's own loop lets them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  // As quaro-desktop starts.
  quaro::desktop::ReturnLargeBlocksAtOnce();
  QApplication qt(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: desktop_memory SHAPEFILE FIELD [WIDTH HEIGHT]\n");
    return 2;
  }
  const QString shapefile = QString::fromLocal8Bit(argv[1]);
  const std::string field = argv[2];
  const int width = argc > 4 ? std::stoi(argv[3]) : 1600;
  const int height = argc > 4 ? std::stoi(argv[4]) : 1000;

  QTemporaryDir folder;
  quaro::desktop::ComponentRegistry registry(folder.filePath("components.json"));
  quaro::desktop::ComponentHost components(registry);
  auto application = quaro::host::gdal::MakeGdalApplication();
  {
    quaro::desktop::MainWindow window(*application, components);
    window.SetBatchMode(true);
    window.show();
    window.resize(width, height);
    Settle();
    Report("empty window");

    if (!window.AddLayerFile(shapefile)) return 1;
    Settle();
    window.Canvas().RenderImage();
    Report("layer drawn at full extent");

    auto layer = quaro::host::AsFeatureLayer(application->Map().Layer(0));
    quaro::host::ClassBreaksRenderer renderer;
    renderer.field = field;
    const std::int64_t count = layer->FeatureClass()->FeatureCount();
    renderer.breaks = {{count / 3.0, "low", {{170, 255, 0}}},
                       {2 * count / 3.0, "middle", {{255, 255, 190}}},
                       {static_cast<double>(count), "high", {{255, 0, 0}}}};
    layer->SetRenderer(renderer);
    application->Map().NotifyContentsChanged();
    Settle();
    window.Canvas().RenderImage();
    Report("classed by the field, drawn again");

    // The attribute table: opened, scrolled to its last row, sorted by the
    // field, closed.
    {
      QPointer<quaro::desktop::AttributeTableWindow> table = window.OpenAttributeTable(layer);
      if (table.isNull()) return 1;
      Settle();
      table->View().scrollToBottom();
      Settle();
      Report("attribute table open at its last row");
      const int column = [&] {
        for (int c = 0; c < table->Model().columnCount(); ++c)
          if (table->Model().FieldAt(c).name == field) return c;
        return 0;
      }();
      table->View().sortByColumn(column, Qt::DescendingOrder);
      Settle();
      Report("attribute table sorted by the field");
      table->close();
      Settle();
      Report("attribute table closed");
    }

    layer.reset();
    // As Layer > Remove does.
    if (!window.RemoveCurrentLayer()) return 1;
    Settle();
    Report("layer removed");

    // What stays after the first layer is GDAL's and PROJ's own, once: a
    // second layer takes and gives back as much as the first.
    if (!window.AddLayerFile(shapefile)) return 1;
    Settle();
    window.Canvas().RenderImage();
    Report("added and drawn again");
    if (!window.RemoveCurrentLayer()) return 1;
    Settle();
    Report("removed again");
  }
  return 0;
}
