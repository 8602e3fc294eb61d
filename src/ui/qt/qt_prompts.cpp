/*
 * Shows each prompt as a modal Qt dialog and turns its outcome into the product's answer or text.
 * The dialogs come fully set up from the Make functions, are run with exec, and are destroyed when
 * the method returns, so results are read before that. A cancelled input or file dialog gives the
 * empty string.
 */
#include "ui/qt/qt_prompts.h"

#include <QApplication>

#include "ui/qt/qt_prompt_parts.h"

namespace quaro::ui {

Answer QtPrompts::Message(const std::string& text, MessageStyle style, const std::string& title) {
  auto box = MakeMessageBox(text, style, title, parent_);
  box->exec();
  // With no clicked button, standardButton gives NoButton, which AnswerOf maps to the style's safe
  // answer.
  return AnswerOf(box->standardButton(box->clickedButton()), style.buttons);
}

Answer QtPrompts::Ask(const std::string& text, MessageStyle style, const std::string& title,
                      const std::vector<std::string>& names) {
  auto box = MakeMessageBox(text, style, title, parent_);
  NameButtons(*box, style.buttons, names);
  box->exec();
  return AnswerOf(box->standardButton(box->clickedButton()), style.buttons);
}

std::string QtPrompts::Input(const std::string& prompt, const std::string& title, const std::string& defaultText) {
  auto dialog = MakeInputDialog(prompt, title, defaultText, parent_);
  // The caller can't tell a cancelled box from one accepted with empty text: both give "".
  if (dialog->exec() != QDialog::Accepted) return {};
  return dialog->textValue().toStdString();
}

std::string QtPrompts::RunFileDialog(const FileDialogOptions& options, bool save) {
  auto dialog = MakeFileDialog(options, save, parent_);
  if (dialog->exec() != QDialog::Accepted) return {};
  QStringList files = dialog->selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

std::string QtPrompts::OpenFile(const FileDialogOptions& options) { return RunFileDialog(options, false); }
std::string QtPrompts::SaveFile(const FileDialogOptions& options) { return RunFileDialog(options, true); }

void QtPrompts::Beep() { QApplication::beep(); }

}  // namespace quaro::ui
