/*
 * Collects error reports in a read-only text window and puts it behind the IErrorDialog interface.
 * QtErrorDialog creates one ErrorLogWindow and passes reports and visibility on to it. It holds
 * the window through a QPointer, so once the window has been destroyed elsewhere its calls do
 * nothing.
 */
#include "viewers/error_log_window.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/qt/window_keys.h"

namespace quaro::viewers {

ErrorLogWindow::ErrorLogWindow(QWidget* parent)
    : QWidget(parent), txtErrorLog_(new QPlainTextEdit(this)), cmdClose_(new QPushButton("&Close", this)) {
  setObjectName("frmErrorLog");
  setWindowTitle("Error Log");
  txtErrorLog_->setObjectName("txtErrorLog");
  txtErrorLog_->setReadOnly(true);
  txtErrorLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtErrorLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  cmdClose_->setObjectName("cmdClose");
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("layErrorLog");
  layout->addWidget(txtErrorLog_);
  auto* buttons = new QHBoxLayout();
  buttons->setObjectName("layErrorLogButtons");
  buttons->addStretch();
  buttons->addWidget(cmdClose_);
  layout->addLayout(buttons);
  resize(640, 400);
  // Without the WA_DeleteOnClose attribute close() just hides the window, so the text survives and
  // later reports add to it.
  connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
  new ui::WindowKeys(*this, cmdClose_, cmdClose_);
}

void ErrorLogWindow::AppendReport(const std::string& text) {
  // Reports end their lines with CR LF; the text box wants bare line feeds.
  QString lines = QString::fromStdString(text);
  // Pairs must go first: replacing lone CRs before them would turn each CR LF into two line
  // breaks.
  lines.replace("\r\n", "\n");
  lines.replace('\r', '\n');
  // A cursor of its own puts the text at the end wherever the user's cursor stands, and leaves
  // selected text from being overwritten.
  QTextCursor end(txtErrorLog_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(lines);
  txtErrorLog_->moveCursor(QTextCursor::End);
  txtErrorLog_->ensureCursorVisible();
}

QString ErrorLogWindow::Text() const { return txtErrorLog_->toPlainText(); }

QtErrorDialog::QtErrorDialog() : window_(new ErrorLogWindow()) {}

QtErrorDialog::~QtErrorDialog() {
  // The dialog owns its ownerless window; once the toolkit is gone at the
  // process's end, the window goes with the process.
  if (window_ && QCoreApplication::instance()) delete window_.data();
}

void QtErrorDialog::AppendErrorText(const std::string& text) {
  if (window_) window_->AppendReport(text);
}

void QtErrorDialog::SetVisible(bool visible) {
  if (!window_) return;
  window_->setVisible(visible);
  if (visible) {
    // A window already open may lie behind others, so showing it again also brings it to the
    // front.
    window_->raise();
    window_->activateWindow();
  }
}

bool QtErrorDialog::Visible() const { return window_ && window_->isVisible(); }

// Each call of the factory makes a new dialog with its own window and an empty log.
ErrorDialogFactory QtErrorDialogFactory() {
  return [] { return std::make_unique<QtErrorDialog>(); };
}

}  // namespace quaro::viewers
