/*
 * Names the unnamed widgets and actions below a root, from a tool button's default action where
 * that has a name, else from the nearest named ancestor, the class name and a counter.
 */
#include "object_names.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace quaro::desktop {

namespace {

// "QScrollBar" gives "scrollBar"; a class without the leading Q only has its first letter lowered.
QString BaseName(const QObject& object) {
  QString name = object.metaObject()->className();
  if (name.startsWith('Q')) name.remove(0, 1);
  name[0] = name[0].toLower();
  return name;
}

// The walk passes over unnamed parents; when none up to the top has a name, the result is
// "window".
QString ParentName(const QObject& object) {
  for (const QObject* parent = object.parent(); parent != nullptr; parent = parent->parent()) {
    if (!parent->objectName().isEmpty()) return parent->objectName();
  }
  return "window";
}

}  // namespace

void NameUnnamedChildren(QObject& root) {
  int counter = 0;
  for (QObject* child : root.findChildren<QObject*>()) {
    if (!child->objectName().isEmpty()) continue;
    if (auto* button = qobject_cast<QToolButton*>(child); button != nullptr && button->defaultAction() != nullptr &&
                                                          !button->defaultAction()->objectName().isEmpty()) {
      button->setObjectName(button->defaultAction()->objectName() + "Button");
    } else if (qobject_cast<QWidget*>(child) != nullptr || qobject_cast<QAction*>(child) != nullptr) {
      // Layouts and other objects that are neither widget nor action don't get here and stay
      // unnamed. The counter is shared by the whole call, so siblings of one class differ:
      // "tocTree_scrollBar1", then "tocTree_scrollBar2".
      child->setObjectName(QString("%1_%2%3").arg(ParentName(*child), BaseName(*child)).arg(++counter));
    }
  }
  // A menu's own action is named after the menu.
  for (QMenu* menu : root.findChildren<QMenu*>()) {
    QAction* action = menu->menuAction();
    if (action->objectName().isEmpty()) action->setObjectName(menu->objectName() + "Action");
  }
}

}  // namespace quaro::desktop
