#pragma once

// The busy pointer and the progress notice over a window, for as long as
// a long operation works; both go on every way out, an error included.

#include <QPointer>
#include <QWidget>

#include "viewers/frm_is_processing.h"

namespace quaro::viewers {

class RunningNotice {
 public:
  explicit RunningNotice(QWidget& window);
  ~RunningNotice();
  RunningNotice(const RunningNotice&) = delete;
  RunningNotice& operator=(const RunningNotice&) = delete;

  frmISProcessing& Notice() { return *notice_; }

 private:
  QWidget& window_;
  QPointer<frmISProcessing> notice_;
};

}  // namespace quaro::viewers
