/*
 * Picks the prompts from the type of the running Qt application object; with no application
 * object, the cast gives null and the console is used.
 */
#include "extension/host_prompts.h"

#include <QApplication>

#include "ui/console_prompts.h"
#include "ui/qt/qt_prompts.h"

namespace quaro::ext {

bool InWidgetHost() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::unique_ptr<ui::Prompts> MakeHostPrompts() {
  if (InWidgetHost()) return std::make_unique<ui::QtPrompts>();
  return std::make_unique<ui::ConsolePrompts>();
}

}  // namespace quaro::ext
