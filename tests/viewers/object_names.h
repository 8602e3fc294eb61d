#pragma once

// Which of a form's own controls, layouts and actions have no objectName.
// The insides of Qt's composite widgets (a text box's scroll bars) are Qt's
// and aren't looked at.

#include <QAction>
#include <QLayout>
#include <QWidget>
#include <string>
#include <vector>

namespace quaro::test {

inline std::vector<std::string> UnnamedControls(const QWidget& form) {
  std::vector<std::string> unnamed;
  if (form.objectName().isEmpty()) unnamed.push_back("the form itself");
  for (QObject* child : form.children()) {
    bool ours = child->isWidgetType() || qobject_cast<QLayout*>(child) || qobject_cast<QAction*>(child);
    if (ours && child->objectName().isEmpty()) unnamed.push_back(child->metaObject()->className());
  }
  for (QAction* action : form.findChildren<QAction*>())
    if (action->objectName().isEmpty()) unnamed.push_back("action " + action->text().toStdString());
  return unnamed;
}

}  // namespace quaro::test
