// The main window's work on documents, layers and selections.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QStatusBar>

#include <exception>

#include "add_data_filters.h"
#include "host/gdal/gdal_layers.h"
#include "host/gdal/layer_file_reader.h"
#include "layer_files.h"
#include "main_window.h"
#include "main_window_attempt.h"
#include "map_canvas.h"
#include "map_document_file.h"
#include "select_by_attributes_dialog.h"
#include "selection.h"
#include "table_of_contents.h"

namespace quaro::desktop {

namespace {


// Finds the coordinate system through the layer's data, by its kind. A layer that is neither
// feature nor raster, such as a group, and a layer without data give a default reference.
host::SpatialReference ReferenceOf(const host::ILayer& layer) {
  if (const auto* features = dynamic_cast<const host::IFeatureLayer*>(&layer)) {
    if (auto featureClass = features->FeatureClass()) return featureClass->GetSpatialReference();
  } else if (const auto* raster = dynamic_cast<const host::IRasterLayer*>(&layer)) {
    if (auto data = raster->Raster()) return data->GetSpatialReference();
  }
  return {};
}

}  // namespace

void MainWindow::WarnIfOtherCoordinateSystem(const host::ILayer& layer) {
  // Compares names only. A missing name on either side means that nothing can be said, so there is
  // no warning. With "WGS 84" for the map and "ETRS89" for the layer the user is told.
  const std::string mapName = application_.Map().GetSpatialReference().name;
  const std::string layerName = ReferenceOf(layer).name;
  if (mapName.empty() || layerName.empty() || mapName == layerName) return;
  const QString text = QString("The layer %1 is in the coordinate system %2, the map in %3. It is drawn as it is, not projected.")
                           .arg(QString::fromStdString(layer.Name()), QString::fromStdString(layerName),
                                QString::fromStdString(mapName));
  // Shown for ten seconds in the status bar, besides the message or log line that Tell gives.
  statusBar()->showMessage(text, 10000);
  Tell("Coordinate system", text);
}

// The user is asked for a layer only when no name was given, the window is not in batch mode, the
// path is no layer file and the source holds more than one layer. Otherwise the name passes on as
// it is, possibly empty.
bool MainWindow::AddLayerFile(const QString& path, const QString& layerName) {
  const bool layerFile = host::gdal::IsLayerFilePath(path.toStdString());
  QString chosen = layerName;
  if (chosen.isEmpty() && !batch_ && !layerFile) {
    const QStringList names = VectorLayerNames(path);
    if (names.size() > 1) {
      bool ok = false;
      chosen = QInputDialog::getItem(this, "Add Data", QString("Layer of %1:").arg(QFileInfo(path).fileName()), names, 0,
                                     false, &ok);
      // Cancelling is the user's own choice, so it returns false without a message.
      if (!ok) return false;
    }
  }
  return Attempt("Add Data", [&] {
    // A layer file brings its data with the renderer it was saved with.
    host::LayerPtr layer = layerFile ? host::gdal::OpenLayerFile(path.toStdString())
                                     : host::gdal::OpenLayerFromFile(path.toStdString(), chosen.toStdString());
    // Read before the layer is added, because the count is no longer 0 afterwards. The coordinate
    // system is likewise compared while the map is still as it was.
    const bool first = application_.Map().LayerCount() == 0;
    if (!first) WarnIfOtherCoordinateSystem(*layer);
    application_.Map().AddLayer(layer);
    // Until the user moves the view it shows every layer.
    if (first || canvas_->ShowsFullExtent()) canvas_->ZoomToFullExtent();
    contents_->SetCurrentLayer(*layer);
  });
}

void MainWindow::AddLayerFiles(const QStringList& paths) {
  // Each file has its own Attempt inside AddLayerFile, so one that fails to open is reported and
  // the next is still tried.
  for (const QString& path : AddingOrder(paths)) AddLayerFile(path);
}

// Clearing the path makes the next Save ask for a name instead of writing over the document that
// was open before.
void MainWindow::NewDocument() {
  application_.Map().ClearLayers();
  documentPath_.clear();
  application_.Document().FireNewDocument();
  OnMapChanged();
}

bool MainWindow::OpenDocument(const QString& path) {
  return Attempt("Open", [&] {
    // Given two functions, one that opens a layer of a file and one that makes a group layer. If
    // reading throws, Attempt reports it, and both the map and documentPath_ stay as they were.
    const LoadedDocument loaded = LoadDocument(
        path, [](const std::string& file, const std::string& layer) { return host::gdal::OpenLayerFromFile(file, layer); },
        [](const std::string& name) { return std::make_shared<host::gdal::GdalGroupLayer>(name); });
    // Only a document that was read replaces the map.
    auto& map = application_.Map();
    map.ClearLayers();
    // Added from the last to the first: for the layers A, B, C the calls are C, B, A.
    for (auto layer = loaded.layers.rbegin(); layer != loaded.layers.rend(); ++layer) map.AddLayer(*layer);
    documentPath_ = path;
    application_.Document().FireOpenDocument();
    canvas_->ZoomToFullExtent();
    OnMapChanged();
    // Layers that could not be opened do not fail the whole: the document stays open with the
    // others, and the result is true.
    if (!loaded.problems.isEmpty()) Tell("Open", "Some layers could not be opened:\n" + loaded.problems.join('\n'));
  });
}

bool MainWindow::SaveDocumentAs(const QString& path) {
  // A name typed without the extension still lists under File > Open.
  const QString named = WithDocumentExtension(path);
  return Attempt("Save", [&] {
    SaveDocument(application_.Map(), named);
    // Set only after the save has succeeded, so a failed one leaves the former path in place for
    // the next Save.
    documentPath_ = named;
    statusBar()->showMessage("Saved " + named, 5000);
  });
}

void MainWindow::ChooseOpenDocument() {
  const QString path = QFileDialog::getOpenFileName(this, "Open", QDir::currentPath(), kDocumentFilter);
  if (!path.isEmpty()) OpenDocument(path);
}

void MainWindow::ChooseSaveDocument(bool askPath) {
  QString path = documentPath_;
  // A cancelled dialog gives an empty path, which also replaces the old one, so nothing is written
  // then.
  if (askPath || path.isEmpty()) path = QFileDialog::getSaveFileName(this, "Save", QDir::currentPath(), kDocumentFilter);
  if (!path.isEmpty()) SaveDocumentAs(path);
}

void MainWindow::ChooseAddData() {
  const QStringList paths =
      QFileDialog::getOpenFileNames(this, "Add Data", QDir::currentPath(), AddDataFilters().join(";;"));
  AddLayerFiles(paths);
}

// A negative position means that the layer is not at the top level, where moving works. The target
// must stay in range: with 3 layers, position 2 and step 1 give 3, which is refused.
bool MainWindow::MoveCurrentLayer(int step) {
  const host::LayerPtr layer = contents_->CurrentLayer();
  if (!layer) return false;
  const int position = contents_->TopLevelPosition(*layer);
  const int target = position + step;
  if (position < 0 || target < 0 || target >= application_.Map().LayerCount()) return false;
  return Attempt("Move", [&] {
    application_.Map().MoveLayer(*layer, target);
    // The move has already rebuilt the table of contents through the listener, so the layer is
    // made current after it.
    contents_->SetCurrentLayer(*layer);
  });
}

bool MainWindow::RemoveCurrentLayer() {
  const host::LayerPtr layer = contents_->CurrentLayer();
  if (!layer || contents_->TopLevelPosition(*layer) < 0) return false;
  // The local pointer shares ownership, so the layer outlives its removal from the map until this
  // method returns.
  return Attempt("Remove", [&] { application_.Map().DeleteLayer(*layer); });
}

bool MainWindow::GroupCurrentLayer() {
  const host::LayerPtr layer = contents_->CurrentLayer();
  if (!layer) return false;
  // Read before the layer is taken out, because the group has to go to this place afterwards.
  const int position = contents_->TopLevelPosition(*layer);
  if (position < 0) return false;
  return Attempt("Group", [&] {
    auto group = std::make_shared<host::gdal::GdalGroupLayer>("New Group Layer");
    // The group takes the layer before the map gives it up. Deleting one and adding one leaves the
    // number of layers the same, so the old position is still in range for the move: a layer at
    // position 2 ends up in a group at 2.
    group->Add(layer);
    auto& map = application_.Map();
    map.DeleteLayer(*layer);
    map.AddLayer(group);
    map.MoveLayer(*group, position);
    contents_->SetCurrentLayer(*group);
  });
}

void MainWindow::ZoomToCurrentLayer() {
  if (const host::LayerPtr layer = contents_->CurrentLayer()) {
    Attempt("Zoom to Layer", [&] { canvas_->ZoomTo(layer->Extent()); });
  }
}

// Works on the current layer only. The modifier keys decide whether the box replaces, extends or
// reduces the selection.
void MainWindow::SelectInBox(const host::Envelope& box, Qt::KeyboardModifiers modifiers) {
  auto layer = host::AsFeatureLayer(contents_->CurrentLayer());
  if (!layer) {
    statusBar()->showMessage("Choose a feature layer in the table of contents to select from.", 5000);
    return;
  }
  Attempt("Select Features", [&] { SelectByBox(*layer, box, MethodForModifiers(modifiers)); });
  OnSelectionChanged();
  // This is the size of the whole selection, not what the box caught: 3 selected features and 2
  // added with Shift are reported as 5.
  statusBar()->showMessage(QString("%1 features selected in %2")
                               .arg(layer->SelectionCount())
                               .arg(QString::fromStdString(layer->Name())),
                           5000);
}

void MainWindow::ClearSelection() {
  auto& map = application_.Map();
  for (int i = 0; i < map.LayerCount(); ++i) {
    // Each layer gets its own Attempt, so that an error in one does not keep the next from being
    // cleared. The views are refreshed once, after the loop.
    if (auto layer = host::AsFeatureLayer(map.Layer(i))) Attempt("Clear Selection", [&] { layer->ClearSelection(); });
  }
  OnSelectionChanged();
}

void MainWindow::ShowSelectByAttributes() {
  auto layer = host::AsFeatureLayer(contents_->CurrentLayer());
  if (!layer) {
    Tell("Select by Attributes", "Choose a feature layer in the table of contents first.");
    return;
  }
  SelectByAttributesDialog dialog(*layer, this);
  // Only an accepted dialog leads to a refresh here; exec blocks until it is closed, so the local
  // layer pointer keeps the layer alive meanwhile.
  if (dialog.exec() == QDialog::Accepted) OnSelectionChanged();
}

}  // namespace quaro::desktop
