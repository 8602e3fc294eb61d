#pragma once

// The pieces of the Qt prompts that decide something, apart from showing:
// buttons and icon of a style, the answer of a clicked button, the filter
// list of a file dialog, and the dialogs set up but not yet shown.

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>
#include <memory>
#include <string>

#include "ui/prompts.h"

namespace quaro::ui {

QMessageBox::StandardButtons StandardButtonsOf(Buttons buttons);
QMessageBox::StandardButton StandardButtonOf(Answer answer);
QMessageBox::Icon QtIconOf(Icon icon);
// The answer of a clicked standard button; the box's safe answer when none
// was clicked.
Answer AnswerOf(QMessageBox::StandardButton button, Buttons buttons);

// "Text (*.txt;*.csv)|*.txt;*.csv" -> {"Text (*.txt *.csv)"}.
QStringList QtNameFilters(const std::string& filter);

std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, MessageStyle style, const std::string& title,
                                            QWidget* parent);
// The box's buttons, in the style's order, captioned with the names.
void NameButtons(QMessageBox& box, Buttons buttons, const std::vector<std::string>& names);
std::unique_ptr<QInputDialog> MakeInputDialog(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText, QWidget* parent);
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogOptions& options, bool save, QWidget* parent);

}  // namespace quaro::ui
