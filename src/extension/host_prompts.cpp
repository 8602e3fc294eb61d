#include "extension/host_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <iostream>

namespace quaro::ext {
namespace {

QString Lines(const std::string& text) {
  QString lines = QString::fromStdString(text);
  lines.replace("\r\n", "\n");
  lines.replace('\r', '\n');
  return lines;
}

QString Title(const std::string& title) { return QString::fromStdString(title.empty() ? ui::kDefaultCaption : title); }

QMessageBox::StandardButtons ButtonsOf(ui::Buttons buttons) {
  switch (buttons) {
    case ui::Buttons::Ok: return QMessageBox::Ok;
    case ui::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case ui::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::Critical: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::Exclamation: return QMessageBox::Warning;
    case ui::Icon::Information: return QMessageBox::Information;
    case ui::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

ui::Answer AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel: return ui::Answer::Cancel;
    case QMessageBox::Abort: return ui::Answer::Abort;
    case QMessageBox::Retry: return ui::Answer::Retry;
    case QMessageBox::Ignore: return ui::Answer::Ignore;
    case QMessageBox::Yes: return ui::Answer::Yes;
    case QMessageBox::No: return ui::Answer::No;
    default: return ui::Answer::Ok;
  }
}

// Message boxes of the widget host. File dialogs take the first pattern
// list of the filter; the full dialogs of the product's forms bring their own.
class WidgetPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    QMessageBox box(IconOf(style.icon), Title(title), Lines(text), ButtonsOf(style.buttons));
    box.setObjectName("msgPrompt");
    return AnswerOf(box.exec());
  }

  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override {
    bool accepted = false;
    QString text = QInputDialog::getText(nullptr, Title(title), Lines(prompt), QLineEdit::Normal,
                                         QString::fromStdString(defaultText), &accepted);
    return accepted ? text.toStdString() : std::string();
  }

  std::string OpenFile(const ui::FileDialogOptions& options) override {
    return QFileDialog::getOpenFileName(nullptr, QString::fromStdString(options.title), InitialPath(options))
        .toStdString();
  }

  std::string SaveFile(const ui::FileDialogOptions& options) override {
    return QFileDialog::getSaveFileName(nullptr, QString::fromStdString(options.title), InitialPath(options))
        .toStdString();
  }

  void Beep() override { QApplication::beep(); }

 private:
  static QString InitialPath(const ui::FileDialogOptions& options) {
    std::string path = options.initialFolder;
    if (!options.fileName.empty()) path = path.empty() ? options.fileName : path + "/" + options.fileName;
    return QString::fromStdString(path);
  }
};

// Without a widget host, messages are told on standard error; with nobody
// to ask, a question is declined.
class StandardErrorPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    std::cerr << (title.empty() ? ui::kDefaultCaption : title) << ": " << Lines(text).toStdString() << std::endl;
    switch (style.buttons) {
      case ui::Buttons::Ok: return ui::Answer::Ok;
      case ui::Buttons::YesNo: return ui::Answer::No;
      case ui::Buttons::AbortRetryIgnore: return ui::Answer::Abort;
      default: return ui::Answer::Cancel;
    }
  }
  std::string Input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}
};

}  // namespace

bool InWidgetHost() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::unique_ptr<ui::Prompts> MakeHostPrompts() {
  if (InWidgetHost()) return std::make_unique<WidgetPrompts>();
  return std::make_unique<StandardErrorPrompts>();
}

}  // namespace quaro::ext
