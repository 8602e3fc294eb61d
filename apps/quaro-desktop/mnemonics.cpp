#include "mnemonics.h"

#include <QKeySequence>

namespace quaro::desktop {

namespace {

// Position of the letter that would carry the mnemonic, -1 for none.
int Pick(const QString& text, const QString& taken, bool wordStartsOnly) {
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!c.isLetterOrNumber() || taken.contains(c.toLower())) continue;
    const bool wordStart = i == 0 || !text[i - 1].isLetterOrNumber();
    if (!wordStartsOnly || wordStart) return i;
  }
  return -1;
}

}  // namespace

QChar MnemonicOf(const QString& text) {
  // Qt's own reading of the marks ("&&" is no mnemonic).
  const QKeySequence key = QKeySequence::mnemonic(text);
  return key.isEmpty() ? QChar() : QChar(key[0].key()).toLower();
}

QString WithoutMnemonic(const QString& text) {
  QString plain;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

QStringList WithMnemonics(const QStringList& texts, QString taken) {
  QStringList marked = texts;
  std::vector<bool> done(static_cast<std::size_t>(texts.size()), false);
  for (int i = 0; i < texts.size(); ++i) {
    const QChar own = MnemonicOf(texts[i]);
    if (!own.isNull()) {
      taken += own;
      done[static_cast<std::size_t>(i)] = true;
    }
  }
  // Words' first letters for every text first, then any letter.
  for (const bool wordStartsOnly : {true, false}) {
    for (int i = 0; i < texts.size(); ++i) {
      if (done[static_cast<std::size_t>(i)]) continue;
      const int at = Pick(texts[i], taken, wordStartsOnly);
      if (at < 0) continue;
      taken += texts[i][at].toLower();
      marked[i] = texts[i].left(at) + '&' + texts[i].mid(at);
      done[static_cast<std::size_t>(i)] = true;
    }
  }
  return marked;
}

}  // namespace quaro::desktop
