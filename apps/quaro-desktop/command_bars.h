#pragma once

// The command bars that registered classes contribute: a top-level menu
// for each IMenuDef that is also an IRootLevelMenu, a toolbar for each
// IToolBarDef; the menus' captions get mnemonics (see mnemonics.h). Item IDs are ProgIDs resolved through the registry; a
// command is created once per subtype and shared by every bar that shows
// it. Every call into the extension is guarded.

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "component_host.h"
#include "host/application.h"
#include "host/commands.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace quaro::desktop {

class CommandBars : public QObject {
  Q_OBJECT

 public:
  CommandBars(ComponentHost& components, host::IApplication& application, QMainWindow& window);
  ~CommandBars() override;

  // Creates the menus and toolbars of the registered classes.
  void Build();
  // Asks every command whether it is enabled (and checked) now.
  void RefreshStates();

  const std::vector<QMenu*>& Menus() const { return menus_; }
  const std::vector<QToolBar*>& ToolBars() const { return toolBars_; }
  // The bars as text, one line per item, for --dump-menus.
  QStringList Describe() const;
  // The menus' command of that caption (as the extension gives it, without
  // the mnemonic the host adds), or nullptr.
  QAction* FindCommand(const QString& caption) const;

 private:
  struct Command {
    host::ComponentPtr object;
    host::ICommand* command = nullptr;
    QAction* action = nullptr;
  };

  host::IMenuDef* CreateMenuDef(const std::string& progId);
  QMenu* BuildMenu(host::IMenuDef& definition, QWidget* parent, int depth);
  // Adds the item to the menu (an action or a submenu); an item whose ID
  // resolves to no class is left out.
  void AddMenuItem(QMenu& menu, const host::ItemDef& item, int depth);
  void AddToolBarItem(QToolBar& toolBar, const host::ItemDef& item);
  QAction* CommandAction(const host::ItemDef& item);

  ComponentHost& components_;
  host::IApplication& application_;
  QMainWindow& window_;
  std::vector<host::ComponentPtr> definitions_;
  std::map<std::string, Command> commands_;  // key: lower-case ProgID and subtype
  std::vector<QMenu*> menus_;
  std::vector<QToolBar*> toolBars_;
};

}  // namespace quaro::desktop
