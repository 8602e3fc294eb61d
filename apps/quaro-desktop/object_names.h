#pragma once

// Widgets that Qt makes on its own (tool buttons for actions, scroll bars,
// the size grip, overflow menus) get an objectName from their action or
// their parent, so that every widget can be found by name.

class QObject;

namespace quaro::desktop {

void NameUnnamedChildren(QObject& root);

}  // namespace quaro::desktop
