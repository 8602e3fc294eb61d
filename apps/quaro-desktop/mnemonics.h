#pragma once

// Mnemonics for the texts that extensions give the host (their menus'
// and commands' captions, their names in the extensions dialog): the host
// marks a letter of each, a word's first letter where it can, so that no
// two items of one menu or dialog share one. A text that marks its own
// keeps it.

#include <QString>
#include <QStringList>

namespace quaro::desktop {

// The texts with their mnemonics; `taken` holds letters already used
// there (lower case). A text for which no letter is left stays as it was.
QStringList WithMnemonics(const QStringList& texts, QString taken = {});

// The mnemonic letter of a text (lower case), or a null character.
QChar MnemonicOf(const QString& text);

// The text as the user reads it: "&Run" gives "Run", "&&" gives "&".
QString WithoutMnemonic(const QString& text);

}  // namespace quaro::desktop
