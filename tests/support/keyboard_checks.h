#pragma once

// What a user who works a window with the keyboard needs of it. Each check
// gives the problems it found, one line each (none: the window passes):
//
// MnemonicProblems: every push button, check box and radio button with a
// text, and every label that names a control, carries a mnemonic, and no
// two of one window share one (a toolbar's buttons are the menus' actions
// and are left out); a form's row label names its control when the control
// takes the focus; every menu of the window (its menu bar's, its context
// menu, its pop-ups) has a mnemonic on each item, none twice in one menu.
//
// TabOrderProblems: the controls that Tab reaches, in the order it reaches
// them, against reading order (rows top to bottom, each row left to
// right). The window must be shown, so that its controls have their places.

#include <QStringList>

class QWidget;

namespace quaro::test {

QStringList MnemonicProblems(const QWidget& window);
QStringList TabOrderProblems(const QWidget& window);

// The window's first control that Tab reaches (where a key typed into the
// window goes); the window itself when it has none.
QWidget& FirstControl(QWidget& window);

}  // namespace quaro::test
