/*
 * Walks a window's menus, buttons, labels and focus chain and reports what hinders work by
 * keyboard. MnemonicProblems keeps one table of letters for the window itself, while CheckMenu
 * starts a new one for each menu, as a menu's letters compete only with each other. FirstControl
 * and TabOrderProblems follow the focus chain, which is a ring, from the window until it comes
 * round again.
 */
#include "support/keyboard_checks.h"

#include <QAbstractButton>
#include <QAction>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace quaro::test {

namespace {

// The text's mnemonic as Qt reads it, lower case; a null character for none.
QChar Mnemonic(const QString& text) {
  // For "&Run" Qt gives Alt+R; key() drops the Alt and the result is 'r', so upper and lower case
  // count as the same letter.
  const QKeySequence key = QKeySequence::mnemonic(text);
  return key.isEmpty() ? QChar() : QChar(key[0].key()).toLower();
}

QString Describe(const QObject& object, const QString& text) {
  return QString("%1 \"%2\"").arg(object.objectName(), text);
}

void CheckMenu(const QString& where, const QList<QAction*>& actions, QStringList& problems) {
  // Holds the first item seen for each letter. A clash does not replace it, so a third item with
  // the letter is reported against the first as well.
  QMap<QChar, QString> used;
  for (const QAction* action : actions) {
    if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
    const QChar letter = Mnemonic(action->text());
    if (letter.isNull()) {
      problems << QString("%1: %2 has no mnemonic").arg(where, Describe(*action, action->text()));
    } else if (used.contains(letter)) {
      problems << QString("%1: %2 and %3 share '%4'").arg(where, used[letter], Describe(*action, action->text()), letter);
    } else {
      used[letter] = Describe(*action, action->text());
    }
  }
}

}  // namespace

QStringList MnemonicProblems(const QWidget& window) {
  QStringList problems;
  QMap<QChar, QString> used;
  // Menu bar titles, buttons and labels all go through take and share one table, because their
  // letters compete within the window.
  const auto take = [&](const QObject& object, const QString& text) {
    const QChar letter = Mnemonic(text);
    if (letter.isNull()) {
      problems << Describe(object, text) + " has no mnemonic";
    } else if (used.contains(letter)) {
      problems << QString("%1 and %2 share '%3'").arg(used[letter], Describe(object, text), letter);
    } else {
      used[letter] = Describe(object, text);
    }
  };
  if (const auto* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    for (const QAction* top : bar->actions())
      if (!top->isSeparator() && top->isVisible()) take(*top, top->text());
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // isVisibleTo leaves out controls hidden within the window, yet works when the window itself
    // is not shown.
    if (qobject_cast<const QToolButton*>(button) != nullptr || button->text().isEmpty() ||
        !button->isVisibleTo(&window))
      continue;
    take(*button, button->text());
  }
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    // A label without a buddy is plain text and needs no mnemonic.
    if (label->buddy() != nullptr && label->isVisibleTo(&window)) take(*label, label->text());
  }
  for (const QFormLayout* form : window.findChildren<QFormLayout*>()) {
    for (int row = 0; row < form->rowCount(); ++row) {
      const QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
      const QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
      // A row may lack one of the two, as when a single widget spans it.
      if (labelItem == nullptr || fieldItem == nullptr) continue;
      const auto* label = qobject_cast<const QLabel*>(labelItem->widget());
      const QWidget* field = fieldItem->widget();
      // A field that is a layout has no widget and is passed over, as is one that never takes the
      // focus.
      if (label != nullptr && field != nullptr && field->focusPolicy() != Qt::NoFocus && label->buddy() != field)
        problems << Describe(*label, label->text()) + " does not name its control " + field->objectName();
    }
  }
  QList<const QMenu*> menus;
  // The search goes through all levels, so submenus are checked too, each with letters of its own.
  for (const QMenu* menu : window.findChildren<QMenu*>()) menus << menu;
  for (const QMenu* menu : menus) CheckMenu(menu->objectName(), menu->actions(), problems);
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->contextMenuPolicy() == Qt::ActionsContextMenu)
      CheckMenu(widget->objectName() + "'s context menu", widget->actions(), problems);
  }
  return problems;
}

QWidget& FirstControl(QWidget& window) {
  // Starts after the window, so the loop ends when the ring returns to it.
  for (QWidget* widget = window.nextInFocusChain(); widget != &window; widget = widget->nextInFocusChain())
    if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisibleTo(&window) && widget->isEnabled()) return *widget;
  return window;
}

QStringList TabOrderProblems(const QWidget& window) {
  QList<const QWidget*> chain;
  for (const QWidget* widget = window.nextInFocusChain(); widget != nullptr && widget != &window;
       widget = widget->nextInFocusChain()) {
    // A widget with a focus proxy hands the focus on, so its own place says nothing about the
    // order. mapTo below needs the window to be an ancestor, which the last condition ensures.
    if ((widget->focusPolicy() & Qt::TabFocus) == 0 || !widget->isVisibleTo(&window) || !widget->isEnabled() ||
        widget->focusProxy() != nullptr || !window.isAncestorOf(widget))
      continue;
    chain << widget;
  }
  QStringList problems;
  for (int i = 0; i + 1 < chain.size(); ++i) {
    const QRect a(chain[i]->mapTo(&window, QPoint(0, 0)), chain[i]->size());
    const QRect b(chain[i + 1]->mapTo(&window, QPoint(0, 0)), chain[i + 1]->size());
    // Two controls share a row when their centres are closer than half the smaller height plus
    // one. With heights 24 and 30 the limit is 24 / 2 + 1 = 13: centres 12 apart are one row, 13
    // apart are two. Within a row the left edge decides, otherwise the next centre must lie lower.
    const bool sameRow = std::abs(a.center().y() - b.center().y()) < std::min(a.height(), b.height()) / 2 + 1;
    const bool inOrder = sameRow ? b.left() >= a.left() : b.center().y() > a.center().y();
    if (!inOrder) problems << QString("Tab goes from %1 to %2").arg(chain[i]->objectName(), chain[i + 1]->objectName());
  }
  return problems;
}

}  // namespace quaro::test
