#pragma once

// The desktop's main window: the map view in the middle, the table of
// contents in a dock, the file, selection, view, layer and tools menus,
// the extensions' command bars, and the cursor's coordinates, the scale
// and the map units in the status bar. Identify, the attribute tables and
// the layers' properties open from here. The actions' work is done in
// plain methods that a test can call. Closing it (File > Exit) asks every
// other window, the extensions' ownerless ones included, then closes them
// all, so that the application ends.

#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "attribute_table_window.h"
#include "host/gdal/gdal_application.h"
#include "identify_window.h"

class QAction;
class QLabel;

namespace quaro::desktop {

class CommandBars;
class DefaultSymbols;
struct MainWindowActions;
class ComponentHost;
class MapCanvas;
class TableOfContents;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(host::gdal::GdalApplication& application, ComponentHost& components, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Batch mode: problems go to the log instead of message boxes.
  void SetBatchMode(bool batch) { batch_ = batch; }
  void BuildCommandBars();

  // Each returns false (and tells the user why) when nothing was done.
  bool AddLayerFile(const QString& path, const QString& layerName = {});
  void AddLayerFiles(const QStringList& paths);
  bool OpenDocument(const QString& path);
  bool SaveDocumentAs(const QString& path);
  void NewDocument();

  bool MoveCurrentLayer(int step);
  bool RemoveCurrentLayer();
  bool GroupCurrentLayer();
  void ZoomToCurrentLayer();
  void SelectInBox(const host::Envelope& box, Qt::KeyboardModifiers modifiers);
  void ClearSelection();
  void ShowSelectByAttributes();
  void ShowExtensions();
  // The features at the map point (within the distance a click may miss
  // by) of the topmost visible feature layer that has any there, shown in
  // the Identify window; how many were found.
  std::size_t IdentifyAt(QPointF mapPoint, double tolerance);
  // The attribute table of the layer (the current layer when none is
  // given); the one already open is brought forward. nullptr when it is
  // no feature layer.
  AttributeTableWindow* OpenAttributeTable(host::FeatureLayerPtr layer = nullptr);
  // Shows the selected features of the layer, or of every layer; false
  // (and says so) when none is selected.
  bool ZoomToSelected(const host::FeatureLayerPtr& layer = nullptr);
  void ShowLayerProperties();
  // Closes every other window of the application, each as its own close
  // would (a window may ask and refuse); false when one stayed open.
  bool CloseOtherWindows();

  MapCanvas& Canvas() const { return *canvas_; }
  TableOfContents& Contents() const { return *contents_; }
  CommandBars& Bars() const { return *bars_; }
  const QString& DocumentPath() const { return documentPath_; }
  // The Identify window, once a click has opened it.
  IdentifyWindow* Identified() const { return identify_; }

 signals:
  // The window closed for good: the application is to end.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class MapListener;

  void CreateActions();
  void CreateMenus();
  void CreateDocks();
  void CreateStatusBar();
  QAction* MakeAction(const QString& objectName, const QString& text, const QString& tip = {});
  void OnMapChanged();
  void OnSelectionChanged();
  void UpdateMapUnits();
  void UpdateScale();
  // Attribute tables of layers that left the map close.
  void CloseTablesOfGoneLayers();
  void WarnIfOtherCoordinateSystem(const host::ILayer& layer);
  void Tell(const QString& title, const QString& text);
  // Runs a handler; an error ends it with a message instead of leaving the slot.
  template <class Body>
  bool Attempt(const QString& what, Body&& body);

  void ChooseOpenDocument();
  void ChooseSaveDocument(bool askPath);
  void ChooseAddData();

  host::gdal::GdalApplication& application_;
  ComponentHost& components_;
  MapCanvas* canvas_ = nullptr;
  TableOfContents* contents_ = nullptr;
  CommandBars* bars_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QLabel* units_ = nullptr;
  QLabel* scale_ = nullptr;
  QPointer<IdentifyWindow> identify_;
  std::vector<QPointer<AttributeTableWindow>> tables_;
  QString documentPath_;
  bool batch_ = false;
  std::unique_ptr<MapListener> listener_;
  std::unique_ptr<DefaultSymbols> symbols_;

  std::unique_ptr<MainWindowActions> actions_;
};

}  // namespace quaro::desktop
