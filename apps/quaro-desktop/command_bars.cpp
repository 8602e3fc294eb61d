/*
 * Turns the menu, toolbar and command definitions of registered classes into Qt menus, toolbars
 * and actions. Build() starts from the root menus and toolbars in the registry and follows their
 * items, with BuildMenu and AddMenuItem calling each other for submenus. Commands go through
 * CommandAction, which hands out the same action again for the same class and subtype, and
 * RefreshStates asks those commands for their state. The definitions and commands are held in
 * members, because the raw interface pointers used here lead into them.
 */
#include "command_bars.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cctype>

#include "guarded_call.h"
#include "mnemonics.h"

namespace quaro::desktop {

namespace {

// Nested menus deeper than this are taken for a definition that names
// itself.
constexpr int kMaxMenuDepth = 4;
// States are also refreshed when a menu opens and after a command has run, so the timer mainly
// serves the toolbars, which may lag by about a second.
constexpr int kRefreshMilliseconds = 1000;
// More items than any bar can show: a count beyond it is a fault.
constexpr int kMaxItems = 256;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A run of other characters becomes one underscore: "Map Tools.Zoom" gives "Map_Tools_Zoom".
QString Identifier(const QString& text) {
  QString identifier = text;
  identifier.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
  return identifier;
}

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Serves menus and toolbars alike, as both offer ItemCount and GetItemInfo. An item that can't be
// read or has an empty id is left out, and the others keep their order.
template <class Definition>
std::vector<host::ItemDef> Items(Definition& definition) {
  std::vector<host::ItemDef> items;
  // A count of 300 is cut to 256, and a negative one makes the loop do nothing.
  const int count = std::min(GuardedValue("ItemCount", 0, [&] { return definition.ItemCount(); }), kMaxItems);
  for (int pos = 0; pos < count; ++pos) {
    host::ItemDef item;
    if (GuardedCall("GetItemInfo", [&] { definition.GetItemInfo(pos, item); }) && !item.id.empty()) {
      items.push_back(std::move(item));
    }
  }
  return items;
}

// Calls itself for submenus, two spaces further in per level. Whether an item is disabled is read
// from the action, thus as of the last refresh.
void DescribeMenu(const QMenu& menu, const QString& indent, QStringList& lines) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      lines << indent + "-";
    } else if (action->menu() != nullptr) {
      lines << indent + "menu " + WithoutMnemonic(action->menu()->title());
      DescribeMenu(*action->menu(), indent + "  ", lines);
    } else {
      lines << indent + WithoutMnemonic(action->text()) + (action->isEnabled() ? "" : " (disabled)");
    }
  }
}

// Gives the menu's items mnemonics of their own.
void MarkMnemonics(QMenu& menu) {
  // Both lists skip separators, so that marked[i] belongs to items[i]. This relies on
  // WithMnemonics returning the texts in the order given.
  QList<QAction*> items;
  QStringList texts;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    items << action;
    texts << action->text();
  }
  const QStringList marked = WithMnemonics(texts);
  for (int i = 0; i < items.size(); ++i) items[i]->setText(marked[i]);
}

// Searches depth first, so the first match in menu order wins. A submenu's own title is not
// matched, and the caption must agree in case.
QAction* FindIn(const QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      if (QAction* found = FindIn(*action->menu(), caption)) return found;
    } else if (!action->isSeparator() && WithoutMnemonic(action->text()) == caption) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

CommandBars::CommandBars(ComponentHost& components, host::IApplication& application, QMainWindow& window)
    : QObject(&window), components_(components), application_(application), window_(window) {
  setObjectName("commandBars");
  auto* timer = new QTimer(this);
  timer->setObjectName("commandRefreshTimer");
  connect(timer, &QTimer::timeout, this, &CommandBars::RefreshStates);
  timer->start(kRefreshMilliseconds);
}

CommandBars::~CommandBars() = default;

void CommandBars::Build() {
  const auto& registry = components_.Registry();
  // Collects the letters in use on the menu bar, starting with the window's own menus. Each title
  // added below puts its letter here too, so that the next title is marked with it in view.
  QString taken;
  for (const QAction* item : window_.menuBar()->actions()) taken += MnemonicOf(item->text());
  for (const auto& entry : registry.ClassesImplementing("IMenuDef")) {
    // Other menu definitions are reached through the items that name them.
    if (!entry.Implements("IRootLevelMenu")) continue;
    host::IMenuDef* definition = CreateMenuDef(entry.componentClass.clsid);
    if (definition == nullptr) continue;
    QMenu* menu = BuildMenu(*definition, window_.menuBar(), 0);
    // The menu bar's own letters stay its menus'.
    const QString title = WithMnemonics({menu->title()}, taken).front();
    taken += MnemonicOf(title);
    menu->setTitle(title);
    window_.menuBar()->addMenu(menu);
    menus_.push_back(menu);
  }
  for (const auto& entry : registry.ClassesImplementing("IToolBarDef")) {
    auto object = components_.Create(entry.componentClass.clsid);
    auto* definition = dynamic_cast<host::IToolBarDef*>(object.get());
    // The cast gives null both when no object was created and when the object lacks the interface,
    // whatever the registry says.
    if (definition == nullptr) continue;
    definitions_.push_back(object);
    const QString name = Q(GuardedValue("IToolBarDef::Name", std::string{}, [&] { return definition->Name(); }));
    const QString caption = Q(GuardedValue("IToolBarDef::Caption", std::string{}, [&] { return definition->Caption(); }));
    auto* toolBar = new QToolBar(caption, &window_);
    toolBar->setObjectName("toolBar_" + Identifier(name));
    toolBar->toggleViewAction()->setObjectName("toggleToolBar_" + Identifier(name));
    for (const auto& item : Items(*definition)) AddToolBarItem(*toolBar, item);
    window_.addToolBar(toolBar);
    toolBars_.push_back(toolBar);
  }
  // Sets the states at once, without waiting for the timer's first tick.
  RefreshStates();
}

// The pointer returned is borrowed from the object kept in definitions_, and so stays valid as
// long as the command bars do. An object that is no menu definition is released again.
host::IMenuDef* CommandBars::CreateMenuDef(const std::string& progId) {
  auto object = components_.Create(progId);
  auto* definition = dynamic_cast<host::IMenuDef*>(object.get());
  if (definition != nullptr) definitions_.push_back(std::move(object));
  return definition;
}

// The depth is 0 for a root menu and grows by one per submenu. It becomes part of the object name
// and lets AddMenuItem stop the nesting.
QMenu* CommandBars::BuildMenu(host::IMenuDef& definition, QWidget* parent, int depth) {
  const QString name = Q(GuardedValue("IMenuDef::Name", std::string{}, [&] { return definition.Name(); }));
  const QString caption = Q(GuardedValue("IMenuDef::Caption", std::string{}, [&] { return definition.Caption(); }));
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(QString("menu_%1_%2").arg(Identifier(name)).arg(depth));
  menu->menuAction()->setObjectName(menu->objectName() + "_action");
  connect(menu, &QMenu::aboutToShow, this, &CommandBars::RefreshStates);
  for (const auto& item : Items(definition)) AddMenuItem(*menu, item, depth);
  // Comes after the items, since their letters are chosen together.
  MarkMnemonics(*menu);
  return menu;
}

void CommandBars::AddMenuItem(QMenu& menu, const host::ItemDef& item, int depth) {
  const auto entry = components_.Registry().Find(item.id);
  if (!entry) {
    LogExtensionFailure("resolving a menu item", ("no registered class " + item.id).c_str());
    return;
  }
  if (entry->Implements("ICommand")) {
    if (QAction* action = CommandAction(item)) {
      // The separator is added once the command is known to exist, so a failed one leaves no stray
      // line, and a group that opens the menu gets none above it.
      if (item.group && !menu.isEmpty()) menu.addSeparator()->setObjectName(action->objectName() + "_separator");
      menu.addAction(action);
    }
  } else if (entry->Implements("IMenuDef") && depth < kMaxMenuDepth) {
    // A root menu has depth 0, so submenus are built at depths 1 to 4, and a menu item inside one
    // of depth 4 is dropped. Without the limit, a menu that lists itself would recurse without
    // end.
    if (host::IMenuDef* definition = CreateMenuDef(entry->componentClass.clsid)) {
      QMenu* submenu = BuildMenu(*definition, &menu, depth + 1);
      if (item.group && !menu.isEmpty()) menu.addSeparator()->setObjectName(submenu->objectName() + "_separator");
      menu.addMenu(submenu);
    }
  }
}

void CommandBars::AddToolBarItem(QToolBar& toolBar, const host::ItemDef& item) {
  const auto entry = components_.Registry().Find(item.id);
  if (!entry) {
    LogExtensionFailure("resolving a toolbar item", ("no registered class " + item.id).c_str());
    return;
  }
  if (item.group && !toolBar.actions().isEmpty()) toolBar.addSeparator()->setObjectName(toolBar.objectName() + "_separator");
  if (entry->Implements("ICommand")) {
    if (QAction* action = CommandAction(item)) toolBar.addAction(action);
  } else if (entry->Implements("IMenuDef")) {
    host::IMenuDef* definition = CreateMenuDef(entry->componentClass.clsid);
    if (definition == nullptr) return;
    // Starting at depth 1 leaves room for three levels of submenus, at depths 2 to 4.
    QMenu* menu = BuildMenu(*definition, &toolBar, 1);
    auto* button = new QToolButton(&toolBar);
    button->setObjectName(toolBar.objectName() + "_" + menu->objectName() + "_button");
    button->setText(menu->title());
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // addWidget returns the action that stands for the button in the toolbar. Describe() gets back
    // from that action to the button and its menu.
    toolBar.addWidget(button)->setObjectName(button->objectName() + "_action");
  }
}

QAction* CommandBars::CommandAction(const host::ItemDef& item) {
  // The id "Tools.Zoom" with subtype 2 gives the key "tools.zoom#2", so spellings that differ in
  // case share one command.
  const std::string key = Lower(item.id) + "#" + std::to_string(item.subType);
  if (auto found = commands_.find(key); found != commands_.end()) return found->second.action;

  Command created;
  created.object = components_.Create(item.id);
  created.command = dynamic_cast<host::ICommand*>(created.object.get());
  if (created.command == nullptr) return nullptr;
  // The subtype is set before OnCreate and before the caption is read, as one class may stand for
  // several commands that differ by it. When either call fails nothing is stored, so a later item
  // with the same id tries again.
  if (auto* subType = dynamic_cast<host::ICommandSubType*>(created.object.get())) {
    if (!GuardedCall("ICommandSubType::SetSubType", [&] { subType->SetSubType(item.subType); })) return nullptr;
  }
  if (!GuardedCall("ICommand::OnCreate", [&] { created.command->OnCreate(&application_); })) return nullptr;

  host::ICommand* command = created.command;
  const auto text = [&](const char* what, auto member) { return Q(GuardedValue(what, std::string{}, [&] { return (command->*member)(); })); };
  auto* action = new QAction(text("ICommand::Caption", &host::ICommand::Caption), &window_);
  action->setObjectName(QString("action_%1_%2").arg(Identifier(Q(item.id))).arg(item.subType));
  action->setToolTip(text("ICommand::Tooltip", &host::ICommand::Tooltip));
  action->setStatusTip(text("ICommand::Message", &host::ICommand::Message));
  // Captures the pointer by value, because the local variable is gone by the time of a click. The
  // object behind it is kept alive by commands_.
  connect(action, &QAction::triggered, this, [this, command] {
    GuardedCall("ICommand::OnClick", [&] { command->OnClick(); });
    // Running one command may change the state of others, so they are asked again right away.
    RefreshStates();
  });
  created.action = action;
  commands_.emplace(key, std::move(created));
  return action;
}

// A command whose call fails is shown as disabled and unchecked.
void CommandBars::RefreshStates() {
  for (auto& [key, entry] : commands_) {
    host::ICommand* command = entry.command;
    entry.action->setEnabled(GuardedValue("ICommand::Enabled", false, [&] { return command->Enabled(); }));
    const bool checked = GuardedValue("ICommand::Checked", false, [&] { return command->Checked(); });
    // Must come before setChecked, which Qt ignores on an action that isn't checkable. An
    // unchecked action is not checkable either, so a click doesn't tick it by itself: the
    // command's answer decides.
    entry.action->setCheckable(checked);
    entry.action->setChecked(checked);
  }
}

// Goes through the root menus in the order they were added; a command found on toolbars alone
// gives nullptr.
QAction* CommandBars::FindCommand(const QString& caption) const {
  for (const QMenu* menu : menus_)
    if (QAction* found = FindIn(*menu, caption)) return found;
  return nullptr;
}

QStringList CommandBars::Describe() const {
  QStringList lines;
  for (const QMenu* menu : menus_) {
    lines << "menu " + WithoutMnemonic(menu->title());
    DescribeMenu(*menu, "  ", lines);
  }
  for (const QToolBar* toolBar : toolBars_) {
    lines << "toolbar " + toolBar->windowTitle();
    for (QAction* action : toolBar->actions()) {
      // Qt also makes a tool button for a plain action, so having a button is not enough: the one
      // built for a menu is told by its menu().
      auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
      if (action->isSeparator()) {
        lines << "  -";
      } else if (button != nullptr && button->menu() != nullptr) {
        lines << "  menu " + WithoutMnemonic(button->menu()->title());
        DescribeMenu(*button->menu(), "    ", lines);
      } else {
        lines << "  " + WithoutMnemonic(action->text()) + (action->isEnabled() ? "" : " (disabled)");
      }
    }
  }
  return lines;
}

}  // namespace quaro::desktop
