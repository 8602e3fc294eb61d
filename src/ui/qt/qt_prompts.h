#pragma once

// Prompts as Qt dialogs: message boxes, the input box and file dialogs,
// modal over an optional parent widget.

#include <QPointer>
#include <QWidget>

#include "ui/prompts.h"

namespace quaro::ui {

class QtPrompts final : public Prompts {
 public:
  using Prompts::Message;

  explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  Answer Message(const std::string& text, MessageStyle style, const std::string& title) override;
  Answer Ask(const std::string& text, MessageStyle style, const std::string& title,
             const std::vector<std::string>& names) override;
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string OpenFile(const FileDialogOptions& options) override;
  std::string SaveFile(const FileDialogOptions& options) override;
  void Beep() override;

 private:
  std::string RunFileDialog(const FileDialogOptions& options, bool save);

  // Guarded: the parent may close while a run still has prompts to show.
  QPointer<QWidget> parent_;
};

}  // namespace quaro::ui
