/*
 * Translates the product's prompt types into Qt's and back, and builds message, input and file
 * dialogs ready to run. Titles pass through ShownTitle, message and prompt texts through
 * NormalizeLineBreaks, and Q then turns the UTF-8 strings into QString. Button order comes from
 * AnswersOf and the fallback answer from SafeAnswer, so captions, default button and result follow
 * the same style. Nothing here runs a dialog: the caller receives it in a unique_ptr, may still
 * adjust it, and then executes it.
 */
#include "ui/qt/qt_prompt_parts.h"

#include <QAbstractButton>

#include "ui/file_filter.h"
#include "ui/message_text.h"

namespace quaro::ui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QMessageBox::StandardButtons StandardButtonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  // Reached only by a value outside the listed enumerators, such as one cast from a number; the
  // box then still has a button to close it.
  return QMessageBox::Ok;
}

QMessageBox::StandardButton StandardButtonOf(Answer answer) {
  switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon QtIconOf(Icon icon) {
  switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// The reverse of StandardButtonOf. QMessageBox::NoButton, which Qt reports when no standard button
// was clicked, lands in the default case, and only there does the style matter.
Answer AnswerOf(QMessageBox::StandardButton button, Buttons buttons) {
  switch (button) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return SafeAnswer(buttons);
  }
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList filters;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << Q(pattern);
    // The caption's own pattern list is dropped because the patterns are appended again in Qt's
    // form, parted by blanks instead of semicolons. An entry with an empty caption becomes just
    // "(*.txt)", without a leading blank.
    QString caption = Q(CaptionWithoutPatterns(entry.caption));
    // Qt reads the patterns from the last parentheses of the entry.
    filters << (caption.isEmpty() ? "" : caption + " ") + "(" + patterns.join(' ') + ")";
  }
  return filters;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, MessageStyle style, const std::string& title,
                                            QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QtIconOf(style.icon), Q(ShownTitle(title)), Q(NormalizeLineBreaks(text)),
                                           StandardButtonsOf(style.buttons), parent);
  box->setObjectName("quaroMessageBox");
  // The product's texts are plain; a "<" in a layer name must not turn into markup.
  box->setTextFormat(Qt::PlainText);
  // The first button is the default, as on the platform's boxes.
  box->setDefaultButton(StandardButtonOf(AnswersOf(style.buttons).front()));
  return box;
}

// Pairs names with buttons by position in AnswersOf, not by Qt's layout, which differs between
// desktops. With fewer names than buttons the remaining buttons keep Qt's captions; surplus names
// are ignored.
void NameButtons(QMessageBox& box, Buttons buttons, const std::vector<std::string>& names) {
  const std::vector<Answer> answers = AnswersOf(buttons);
  for (std::size_t i = 0; i < answers.size() && i < names.size(); ++i) {
    if (QAbstractButton* button = box.button(StandardButtonOf(answers[i]))) button->setText(Q(names[i]));
  }
}

std::unique_ptr<QInputDialog> MakeInputDialog(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText, QWidget* parent) {
  auto dialog = std::make_unique<QInputDialog>(parent);
  dialog->setObjectName("quaroInputBox");
  dialog->setInputMode(QInputDialog::TextInput);
  dialog->setWindowTitle(Q(ShownTitle(title)));
  dialog->setLabelText(Q(NormalizeLineBreaks(prompt)));
  dialog->setTextValue(Q(defaultText));
  return dialog;
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogOptions& options, bool save, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent, Q(ShownTitle(options.title)), Q(options.initialFolder));
  dialog->setObjectName(save ? "quaroSaveDialog" : "quaroOpenDialog");
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only an open dialog can insist on an existing file; a save dialog must accept a name that is
  // yet to be created.
  dialog->setFileMode(!save && options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's option is the negative of ours: it is set when no overwrite question is wanted.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
  QStringList filters = QtNameFilters(options.filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // filterIndex counts from 1, Qt's list from 0: 2 selects filters[1]. With 0, or a number past
    // the end, the first filter is selected.
    int index = options.filterIndex - 1;
    dialog->selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
  }
  std::string suffix = options.defaultExtension;
  // ".txt" becomes "txt", and a lone "." becomes empty, which the test below then treats as no
  // default extension.
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  dialog->setDefaultSuffix(Q(suffix));
  // Following the filter makes sense only for saving, with a default extension to replace and more
  // than one filter to choose from. The connection comes after the initial selection above, so the
  // dialog starts with defaultExtension.
  if (save && !suffix.empty() && filters.size() > 1) {
    // A name typed without extension takes the one of the chosen filter.
    const std::vector<FileFilter> entries = ParseFileFilter(options.filter);
    QFileDialog* shown = dialog.get();
    // The lambda copies both lists because the locals are gone by the time the user picks a
    // filter. The dialog is sender and context at once, so the raw pointer is not used after its
    // destruction.
    QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown, filters, entries](const QString& chosen) {
      // filters and entries come from the same filter string in the same order, so a position in
      // one fits the other. indexOf gives -1 for an unknown text.
      const int position = static_cast<int>(filters.indexOf(chosen));
      if (position < 0 || position >= static_cast<int>(entries.size())) return;
      const std::string& pattern = entries[static_cast<std::size_t>(position)].patterns.front();
      // Only a first pattern with a fixed extension counts: "*.csv" sets "csv". "*.*" has a
      // wildcard after the first two characters, so the suffix set last stays.
      if (pattern.rfind("*.", 0) == 0 && pattern.find_first_of("*?", 2) == std::string::npos)
        shown->setDefaultSuffix(Q(pattern.substr(2)));
    });
  }
  if (!options.fileName.empty()) dialog->selectFile(Q(options.fileName));
  return dialog;
}

}  // namespace quaro::ui
