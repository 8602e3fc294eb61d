#pragma once

// The error-log window: every call-stack report is appended to a read-only
// text and the window shows itself. Closing it only hides it; the text stays
// for as long as the dialog lives.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "errors/error_handling.h"

class QPlainTextEdit;
class QPushButton;

namespace quaro::viewers {

class ErrorLogWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ErrorLogWindow(QWidget* parent = nullptr);

  void AppendReport(const std::string& text);
  QString Text() const;

 private:
  QPlainTextEdit* txtErrorLog_;
  QPushButton* cmdClose_;
};

// The dialog the error module asks for, over one window.
class QtErrorDialog final : public IErrorDialog {
 public:
  QtErrorDialog();
  ~QtErrorDialog() override;
  QtErrorDialog(const QtErrorDialog&) = delete;
  QtErrorDialog& operator=(const QtErrorDialog&) = delete;

  void AppendErrorText(const std::string& text) override;
  void SetVisible(bool visible) override;
  bool Visible() const override;

  ErrorLogWindow* Window() const { return window_; }

 private:
  QPointer<ErrorLogWindow> window_;
};

// What ErrorHandling::Install takes to make the dialog above.
ErrorDialogFactory QtErrorDialogFactory();

}  // namespace quaro::viewers
