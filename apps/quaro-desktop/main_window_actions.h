/*
 * Gathers the pointers to the window's actions in one struct, so that the header of the window
 * needs only a forward declaration.
 */
#pragma once

// The main window's own actions.

class QAction;

namespace quaro::desktop {

// The struct owns nothing: each action is a child of the main window, which deletes it. The
// pointers stay null until CreateActions fills them, so menus and docks come later.
struct MainWindowActions {
  QAction* newDocument = nullptr;
  QAction* open = nullptr;
  QAction* save = nullptr;
  QAction* saveAs = nullptr;
  QAction* addData = nullptr;
  QAction* exit = nullptr;
  QAction* pan = nullptr;
  QAction* zoomInTool = nullptr;
  QAction* selectTool = nullptr;
  QAction* identifyTool = nullptr;
  QAction* zoomIn = nullptr;
  QAction* zoomOut = nullptr;
  QAction* fullExtent = nullptr;
  QAction* zoomToLayer = nullptr;
  QAction* selectByAttributes = nullptr;
  QAction* clearSelection = nullptr;
  QAction* zoomToSelected = nullptr;
  QAction* moveUp = nullptr;
  QAction* moveDown = nullptr;
  QAction* remove = nullptr;
  QAction* rename = nullptr;
  QAction* group = nullptr;
  QAction* attributeTable = nullptr;
  QAction* properties = nullptr;
  QAction* extensions = nullptr;
};

}  // namespace quaro::desktop
