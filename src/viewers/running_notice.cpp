#include "viewers/running_notice.h"

namespace quaro::viewers {

RunningNotice::RunningNotice(QWidget& window) : window_(window), notice_(new frmISProcessing(&window)) {
  window_.setCursor(Qt::WaitCursor);
  notice_->setWindowFlag(Qt::Window);
  // Only its Cancel button takes input while the operation works.
  notice_->setWindowModality(Qt::ApplicationModal);
  notice_->show();
  notice_->raise();
}

RunningNotice::~RunningNotice() {
  delete notice_.data();
  window_.unsetCursor();
}

}  // namespace quaro::viewers
