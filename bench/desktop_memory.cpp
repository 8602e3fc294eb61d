// The desktop's memory with a large layer: the main window at a given size
// (offscreen), the layer added and drawn at full extent, then classed by a
// field as a result is, then removed. Prints the resident and peak memory
// after each step, from /proc/self/status.
//
//   desktop_memory SHAPEFILE FIELD [WIDTH HEIGHT]

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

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

void Report(const char* step) {
  std::printf("%-44s resident %7.1f MiB   peak %7.1f MiB\n", step, StatusMiB("VmRSS"), StatusMiB("VmHWM"));
  std::fflush(stdout);
}

// Lets the window do what it does once the user is done (posted events,
// timers of no delay).
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(100, &loop, &QEventLoop::quit);
  loop.exec();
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
