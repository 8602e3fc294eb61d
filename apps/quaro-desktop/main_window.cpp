/*
 * Builds the main window around the application's map and document and keeps its views in step
 * with them. The constructor makes the canvas, the table of contents and the command bars, then
 * the actions that the menus, tool bars and context menu share. After that, changes arrive through
 * MapListener, which hands them to OnMapChanged or OnSelectionChanged, and these refresh the
 * views. Closing goes through closeEvent, which first has the other windows closed and emits
 * closed only when none refused. Messages to the user pass through Tell, which batch mode turns
 * into log lines.
 */
#include "main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "attribute_table_window.h"
#include "command_bars.h"
#include "default_symbols.h"
#include "component_host.h"
#include "extension_loader.h"
#include "extensions_dialog.h"
#include "layer_files.h"
#include "main_window_actions.h"
#include "map_canvas.h"
#include "object_names.h"
#include "table_of_contents.h"
#include "ui/qt/close_query.h"
#include "window_placement.h"

namespace quaro::desktop {

namespace {
// Zoom In passes 2 to ZoomBy and Zoom Out passes 1 / 2 = 0.5, so one of each cancels out.
constexpr double kZoomStep = 2;
}

// Hears the map and the document on the window's behalf.
class MainWindow::MapListener : public host::IActiveViewEvents, public host::IDocumentEvents {
 public:
  // Keeps only a reference, so the listener must not outlive the window, which owns it through
  // listener_.
  explicit MapListener(MainWindow& window) : window_(window) {}
  void ItemAdded(host::ILayer& /*layer*/) override { window_.OnMapChanged(); }
  void ItemDeleted(host::ILayer& /*layer*/) override { window_.OnMapChanged(); }
  void ItemReordered(host::ILayer& /*layer*/, int /*toIndex*/) override { window_.OnMapChanged(); }
  void ItemRenamed(host::ILayer& /*layer*/, const std::string& /*oldName*/) override { window_.OnMapChanged(); }
  void SelectionChanged() override { window_.OnSelectionChanged(); }
  void ContentsChanged() override { window_.OnMapChanged(); }

  // Held here so that the subscriptions live exactly as long as the object they call.
  host::Subscription mapSubscription;
  host::Subscription documentSubscription;

 private:
  MainWindow& window_;
};

// The order of the steps matters. The symbols come before the two views that take a reference to
// them, the canvas and table of contents before the actions and docks that use them, and the
// actions before the menus. The status bar labels must exist before OnMapChanged and the cursor
// handler write to them.
MainWindow::MainWindow(host::gdal::GdalApplication& application, ComponentHost& components, QWidget* parent)
    : QMainWindow(parent), application_(application), components_(components), actions_(std::make_unique<MainWindowActions>()) {
  setObjectName("mainWindow");
  setWindowTitle("QUARO Desktop");
  menuBar()->setObjectName("menuBar");

  symbols_ = std::make_unique<DefaultSymbols>();
  canvas_ = new MapCanvas(application_.Map(), *symbols_, this);
  setCentralWidget(canvas_);
  contents_ = new TableOfContents(application_.Map(), *symbols_, this);
  bars_ = new CommandBars(components_, application_, *this);

  CreateActions();
  CreateMenus();
  CreateDocks();
  CreateStatusBar();

  // Subscribed only after the views and labels exist, because an event leads straight to
  // OnMapChanged or OnSelectionChanged, which use them without a null test.
  listener_ = std::make_unique<MapListener>(*this);
  listener_->mapSubscription = application_.Map().Subscribe(*listener_);
  listener_->documentSubscription = application_.Document().Subscribe(*listener_);
  // A refresh means the data itself may have changed, so the table of contents drops what it holds
  // before the canvas reloads. The contents handler below only rebuilds the tree.
  application_.Document().SetRefreshHandler([this] {
    contents_->ForgetData();
    canvas_->Reload();
  });
  application_.Document().SetContentsHandler([this] { contents_->Rebuild(); });

  connect(canvas_, &MapCanvas::cursorMoved, this, [this](QPointF point) {
    // Fixed notation with three decimals: the point (12.34567, 5) is shown as "12.346, 5.000".
    coordinates_->setText(QString("%1, %2").arg(point.x(), 0, 'f', 3).arg(point.y(), 0, 'f', 3));
  });
  connect(canvas_, &MapCanvas::selectRequested, this, &MainWindow::SelectInBox);
  connect(canvas_, &MapCanvas::identifyRequested, this, &MainWindow::IdentifyAt);
  connect(canvas_, &MapCanvas::viewChanged, this, &MainWindow::UpdateScale);
  connect(contents_, &TableOfContents::layerVisibilityChanged, canvas_, &MapCanvas::Redraw);
  PlaceOnScreen(*this, QSize(1200, 800));
  // The map may hold layers already, for which no event will come, so the views, the units and the
  // scale are filled once by hand.
  OnMapChanged();
  // Comes last, so that it reaches the children made by all the steps above.
  NameUnnamedChildren(*this);
}

// Defined here and not in the header because the unique_ptr members need the complete types of the
// listener, the symbols and the actions to delete them.
MainWindow::~MainWindow() {
  // The document outlives the window: its handlers must not call back.
  application_.Document().SetRefreshHandler({});
  application_.Document().SetContentsHandler({});
}

// The window is the parent and so the owner of the action. Without a tip, Qt derives the tool tip
// from the action's text and the status bar shows nothing for it.
QAction* MainWindow::MakeAction(const QString& objectName, const QString& text, const QString& tip) {
  auto* action = new QAction(text, this);
  action->setObjectName(objectName);
  if (!tip.isEmpty()) {
    action->setToolTip(tip);
    action->setStatusTip(tip);
  }
  return action;
}

// Makes the actions first and connects them afterwards. The connections use canvas_ and contents_,
// so both must have been made. CreateMenus and CreateDocks then place these same objects, so a
// change to one action shows in each place that holds it.
void MainWindow::CreateActions() {
  MainWindowActions& a = *actions_;
  a.newDocument = MakeAction("actionNew", "&New", "Start an empty map");
  a.newDocument->setShortcut(QKeySequence::New);
  a.open = MakeAction("actionOpen", "&Open...", "Open a map document");
  a.open->setShortcut(QKeySequence::Open);
  a.save = MakeAction("actionSave", "&Save", "Save the map document");
  a.save->setShortcut(QKeySequence::Save);
  a.saveAs = MakeAction("actionSaveAs", "Save &As...", "Save the map document under another name");
  a.addData = MakeAction("actionAddData", "Add &Data...", "Add vector or raster files as layers");
  a.exit = MakeAction("actionExit", "E&xit", "Close the application");

  a.pan = MakeAction("actionPan", "&Pan", "Drag the map");
  a.zoomInTool = MakeAction("actionZoomInTool", "Zoom In &Tool", "Click or drag a box to zoom in");
  a.selectTool = MakeAction("actionSelectFeatures", "&Select Features", "Click or drag a box to select features of the current layer (Shift adds, Ctrl removes)");
  a.identifyTool = MakeAction("actionIdentify", "I&dentify", "Click a feature to see its fields");
  // An action group is exclusive by default, so checking one map tool unchecks the one before it.
  auto* tools = new QActionGroup(this);
  tools->setObjectName("mapToolGroup");
  for (QAction* tool : {a.pan, a.zoomInTool, a.identifyTool, a.selectTool}) {
    tool->setCheckable(true);
    tools->addAction(tool);
  }
  // This only sets the check mark. setChecked does not emit triggered, so SetTool is not called
  // here, and the canvas has to start with the pan tool by itself for the two to agree.
  a.pan->setChecked(true);
  a.zoomIn = MakeAction("actionZoomIn", "Zoom &In", "Zoom in on the centre");
  a.zoomIn->setShortcut(QKeySequence::ZoomIn);
  a.zoomOut = MakeAction("actionZoomOut", "Zoom &Out", "Zoom out from the centre");
  a.zoomOut->setShortcut(QKeySequence::ZoomOut);
  a.fullExtent = MakeAction("actionFullExtent", "&Full Extent", "Show every layer");
  a.zoomToLayer = MakeAction("actionZoomToLayer", "&Zoom to Layer", "Show the current layer");

  a.selectByAttributes = MakeAction("actionSelectByAttributes", "Select by &Attributes...", "Select features of the current layer by a field's value");
  a.clearSelection = MakeAction("actionClearSelection", "&Clear Selected Features", "Clear the selection of every layer");
  a.zoomToSelected = MakeAction("actionZoomToSelected", "&Zoom to Selected Features", "Show the selected features of every layer");

  a.moveUp = MakeAction("actionMoveLayerUp", "Move &Up", "Move the current layer up");
  a.moveDown = MakeAction("actionMoveLayerDown", "Move &Down", "Move the current layer down");
  a.remove = MakeAction("actionRemoveLayer", "&Remove", "Remove the current layer from the map");
  a.rename = MakeAction("actionRenameLayer", "Re&name", "Rename the current layer");
  a.group = MakeAction("actionGroupLayer", "&Group", "Put the current layer into a new group layer");
  a.attributeTable = MakeAction("actionAttributeTable", "&Open Attribute Table", "Show the current layer's features as a table");
  a.properties = MakeAction("actionLayerProperties", "&Properties...", "Show where the current layer's data comes from, its coordinate system and extent");
  a.extensions = MakeAction("actionExtensions", "&Extensions...", "Switch extensions on and off");

  connect(a.newDocument, &QAction::triggered, this, &MainWindow::NewDocument);
  connect(a.open, &QAction::triggered, this, &MainWindow::ChooseOpenDocument);
  // Save asks for a path only while the document has none; Save As passes true and asks each time.
  connect(a.save, &QAction::triggered, this, [this] { ChooseSaveDocument(false); });
  connect(a.saveAs, &QAction::triggered, this, [this] { ChooseSaveDocument(true); });
  connect(a.addData, &QAction::triggered, this, &MainWindow::ChooseAddData);
  // Goes through close and so through closeEvent, just as the window's own close button does.
  connect(a.exit, &QAction::triggered, this, &QWidget::close);
  connect(a.pan, &QAction::triggered, this, [this] { canvas_->SetTool(MapTool::Pan); });
  connect(a.zoomInTool, &QAction::triggered, this, [this] { canvas_->SetTool(MapTool::ZoomIn); });
  connect(a.selectTool, &QAction::triggered, this, [this] { canvas_->SetTool(MapTool::Select); });
  connect(a.identifyTool, &QAction::triggered, this, [this] { canvas_->SetTool(MapTool::Identify); });
  connect(a.zoomIn, &QAction::triggered, this, [this] { canvas_->ZoomBy(kZoomStep); });
  connect(a.zoomOut, &QAction::triggered, this, [this] { canvas_->ZoomBy(1 / kZoomStep); });
  connect(a.fullExtent, &QAction::triggered, canvas_, &MapCanvas::ZoomToFullExtent);
  connect(a.zoomToLayer, &QAction::triggered, this, &MainWindow::ZoomToCurrentLayer);
  connect(a.selectByAttributes, &QAction::triggered, this, &MainWindow::ShowSelectByAttributes);
  connect(a.clearSelection, &QAction::triggered, this, &MainWindow::ClearSelection);
  // The lambda lets the default argument stand for "every layer". Connected directly, the bool
  // that triggered sends would not fit the layer parameter; the attribute table below needs the
  // same.
  connect(a.zoomToSelected, &QAction::triggered, this, [this] { ZoomToSelected(); });
  connect(a.attributeTable, &QAction::triggered, this, [this] { OpenAttributeTable(); });
  connect(a.properties, &QAction::triggered, this, &MainWindow::ShowLayerProperties);
  // Position 0 is the top of the table of contents, so up is -1 and down is 1.
  connect(a.moveUp, &QAction::triggered, this, [this] { MoveCurrentLayer(-1); });
  connect(a.moveDown, &QAction::triggered, this, [this] { MoveCurrentLayer(1); });
  connect(a.remove, &QAction::triggered, this, &MainWindow::RemoveCurrentLayer);
  // Renaming happens in place in the tree. The row is tested first, because there may be no
  // current row, or one that stands for no layer.
  connect(a.rename, &QAction::triggered, this, [this] {
    if (QTreeWidgetItem* item = contents_->currentItem(); item != nullptr && contents_->LayerOf(item)) {
      contents_->editItem(item, TableOfContents::kNameColumn);
    }
  });
  connect(a.group, &QAction::triggered, this, &MainWindow::GroupCurrentLayer);
  connect(a.extensions, &QAction::triggered, this, &MainWindow::ShowExtensions);
}

// Only places the actions, so it must run after CreateActions; until then the pointers are null.
// Menus, separators and bars get object names here, so that they can be found by name.
void MainWindow::CreateMenus() {
  MainWindowActions& a = *actions_;
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("menuFile");
  file->addActions({a.newDocument, a.open, a.save, a.saveAs});
  file->addSeparator()->setObjectName("menuFileSeparator1");
  file->addAction(a.addData);
  file->addSeparator()->setObjectName("menuFileSeparator2");
  file->addAction(a.exit);

  QMenu* view = menuBar()->addMenu("&View");
  view->setObjectName("menuView");
  view->addActions({a.pan, a.zoomInTool, a.identifyTool, a.zoomIn, a.zoomOut, a.fullExtent, a.zoomToLayer});

  QMenu* selection = menuBar()->addMenu("&Selection");
  selection->setObjectName("menuSelection");
  selection->addActions({a.selectTool, a.selectByAttributes, a.clearSelection, a.zoomToSelected});

  QMenu* layer = menuBar()->addMenu("&Layer");
  layer->setObjectName("menuLayer");
  layer->addActions({a.moveUp, a.moveDown, a.rename, a.group, a.remove});
  layer->addSeparator()->setObjectName("menuLayerSeparator1");
  layer->addActions({a.attributeTable, a.properties});

  QMenu* tools = menuBar()->addMenu("&Tools");
  tools->setObjectName("menuTools");
  tools->addAction(a.extensions);
  // Each menu also has an action that stands for it in the menu bar, and it is named after the
  // menu: menuFile gives menuFileAction.
  for (QMenu* menu : {file, view, selection, layer, tools}) menu->menuAction()->setObjectName(menu->objectName() + "Action");

  QToolBar* mapTools = addToolBar("Tools");
  mapTools->setObjectName("toolBarMapTools");
  mapTools->toggleViewAction()->setObjectName("toggleToolBarMapTools");
  mapTools->addActions({a.addData, a.pan, a.zoomInTool, a.zoomIn, a.zoomOut, a.fullExtent, a.identifyTool, a.selectTool,
                        a.clearSelection});
}

// Puts the table of contents, with a small tool bar above it, into a dock on the left. It needs
// both contents_ and the actions.
void MainWindow::CreateDocks() {
  MainWindowActions& a = *actions_;
  auto* dock = new QDockWidget("Table of Contents", this);
  dock->setObjectName("tocDock");
  dock->toggleViewAction()->setObjectName("toggleTocDock");
  auto* panel = new QWidget(dock);
  panel->setObjectName("tocPanel");
  auto* layerTools = new QToolBar(panel);
  layerTools->setObjectName("tocToolBar");
  layerTools->addActions({a.moveUp, a.moveDown, a.zoomToLayer, a.rename, a.remove});
  // Short labels, so that the layer tools fit the dock's width.
  a.moveUp->setIconText("Up");
  // Icon text is what tool buttons show, so the menus keep the full text, such as "Move Down".
  a.moveDown->setIconText("Down");
  a.zoomToLayer->setIconText("Zoom");
  // With this policy Qt builds the context menu from the widget's own actions, so the list added
  // next is the menu, in that order.
  contents_->setContextMenuPolicy(Qt::ActionsContextMenu);
  contents_->addActions({a.zoomToLayer, a.moveUp, a.moveDown, a.rename, a.group, a.remove, a.selectByAttributes,
                         a.attributeTable, a.properties});
  auto* layout = new QVBoxLayout(panel);
  layout->setObjectName("tocLayout");
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(layerTools);
  // The tree was made as a child of the window; from here on the panel is its parent and deletes
  // it.
  contents_->setParent(panel);
  layout->addWidget(contents_);
  dock->setWidget(panel);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  // Asks for a starting width of 280 pixels; the user can still drag the edge.
  resizeDocks({dock}, {280}, Qt::Horizontal);
}

// The minimum widths keep the labels from shifting as the length of the coordinates and the scale
// changes.
void MainWindow::CreateStatusBar() {
  statusBar()->setObjectName("statusBar");
  coordinates_ = new QLabel(statusBar());
  coordinates_->setObjectName("lblCoordinates");
  coordinates_->setMinimumWidth(220);
  scale_ = new QLabel(statusBar());
  scale_->setObjectName("lblScale");
  scale_->setMinimumWidth(140);
  units_ = new QLabel(statusBar());
  units_->setObjectName("lblMapUnits");
  statusBar()->addPermanentWidget(coordinates_);
  statusBar()->addPermanentWidget(scale_);
  statusBar()->addPermanentWidget(units_);
}

// Kept out of the constructor so that the caller can set batch mode before the extensions' bars
// are built. The build adds new children, hence the second round of naming.
void MainWindow::BuildCommandBars() {
  bars_->Build();
  NameUnnamedChildren(*this);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Showing lays the bars out, which makes their overflow menus.
  NameUnnamedChildren(*this);
}

// An ignored event keeps the window open, and close then returns false to its caller. closed is
// emitted only after the other windows have gone, since its receiver may end the application.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!CloseOtherWindows()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
  emit closed();
}

// Works in two rounds over a list taken at the start: first each window is asked, then each is
// closed. The list holds guarded pointers because closing a window may delete it or others in the
// list, and a deleted window then reads as null and is skipped.
bool MainWindow::CloseOtherWindows() {
  // Follows the parents upwards. A dialog whose parent is this window is a top-level widget too,
  // but it belongs here and is left out, as is the window itself.
  const auto ownWindow = [this](const QWidget* window) {
    for (const QWidget* widget = window; widget != nullptr; widget = widget->parentWidget())
      if (widget == this) return true;
    return false;
  };
  std::vector<QPointer<QWidget>> others;
  // Hidden windows are left out, as there is nothing for the user to close.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && !ownWindow(window)) others.emplace_back(window);
  // Every window that asks is asked before any closes: a Cancel in one
  // leaves all of them as they were.
  for (const QPointer<QWidget>& window : others)
    if (window && window->isVisible() && !ui::MayClose(*window)) return false;
  // A window can still refuse at this point, and those before it in the list are then closed
  // already.
  for (const QPointer<QWidget>& window : others) {
    // Closing one (a dialog with its density dialog) may have closed another.
    if (window && window->isVisible() && !window->close()) return false;
  }
  return true;
}

// The common answer to each layer event of the map and to changed contents of the document.
// NewDocument and OpenDocument also call it directly. It rebuilds from the present state of the
// map, so calling it twice does no more than repeat the work.
void MainWindow::OnMapChanged() {
  CloseTablesOfGoneLayers();
  contents_->Rebuild();
  canvas_->Redraw();
  UpdateMapUnits();
  UpdateScale();
}

// Reached from the listener and also straight from the window's own selection commands. It leaves
// the units and the scale alone, since a selection does not change them.
void MainWindow::OnSelectionChanged() {
  contents_->Rebuild();
  canvas_->Redraw();
  // A table that was closed and deleted leaves a null entry behind, so each is tested before use.
  for (const QPointer<AttributeTableWindow>& table : tables_)
    if (table) table->ShowLayerSelection();
}

void MainWindow::UpdateMapUnits() { units_->setText(MapUnitsText(application_.Map().Units())); }

// The message box blocks until it is answered, which would stall a run without a user. In batch
// mode a failed open is logged as "quaro-desktop: Open: " and the text.
void MainWindow::Tell(const QString& title, const QString& text) {
  if (batch_) {
    qWarning().noquote() << "quaro-desktop:" << title + ":" << text;
  } else {
    QMessageBox::warning(this, title, text);
  }
}

void MainWindow::ShowExtensions() {
  // The dialog lives on the stack and exec returns when it is closed. The bars follow each change
  // while it is open, and are refreshed once more afterwards whatever way it was left.
  ExtensionsDialog dialog(LoadedExtensions(application_), this);
  connect(&dialog, &ExtensionsDialog::statesChanged, bars_, &CommandBars::RefreshStates);
  dialog.exec();
  bars_->RefreshStates();
}

}  // namespace quaro::desktop
