/*
 * Lays out two labels and a Close button from top to bottom when constructed; title and note can
 * be changed later, and the note is read back from its label, which holds the only copy.
 */
#include "extension/placeholder_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quaro::ext {

// The label and button pointers own nothing: parented to this window, the children are deleted
// with it.
PlaceholderWindow::PlaceholderWindow(const std::string& formName, const std::string& title, QWidget* parent)
    : QWidget(parent),
      lblPlaceholder_(new QLabel(this)),
      lblNote_(new QLabel(this)),
      cmdClose_(new QPushButton("Close", this)) {
  setObjectName(QString::fromStdString(formName));
  SetTitle(title);
  lblPlaceholder_->setObjectName("lblPlaceholder");
  lblPlaceholder_->setText("Placeholder: this window is not available in this build yet.");
  lblNote_->setObjectName("lblNote");
  lblNote_->setWordWrap(true);
  cmdClose_->setObjectName("cmdClose");
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("layPlaceholder");
  layout->addWidget(lblPlaceholder_);
  layout->addWidget(lblNote_);
  layout->addWidget(cmdClose_, 0, Qt::AlignRight);
  setMinimumWidth(360);
  // Uses QWidget::close, so a window carrying Qt::WA_DeleteOnClose is deleted by the button, not
  // just hidden.
  connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
}

void PlaceholderWindow::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }
void PlaceholderWindow::SetNote(const std::string& note) { lblNote_->setText(QString::fromStdString(note)); }
QString PlaceholderWindow::Note() const { return lblNote_->text(); }

}  // namespace quaro::ext
