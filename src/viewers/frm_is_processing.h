#pragma once

// The notice shown while a run works, with a bar that a run's progress
// callback can feed and a Cancel button that asks the run to stop.

#include <QWidget>
#include <chrono>

#include "host/progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quaro::viewers {

class frmISProcessing : public QWidget {
  Q_OBJECT

 public:
  explicit frmISProcessing(QWidget* parent = nullptr);

  // fraction in 0..1; values outside are clamped.
  void SetProgress(double fraction);
  int ProgressValue() const;
  // True once Cancel was pressed.
  bool CancelRequested() const { return cancelRequested_; }
  void RequestCancel();

 private:
  QLabel* lblProcessing_;
  QProgressBar* prgProcessing_;
  QPushButton* cmdCancel_;
  bool cancelRequested_ = false;
};

// A progress callback for a run that updates the notice's bar and lets the
// window repaint and take a click on Cancel, at most once per interval so
// that the run isn't slowed. Shown modal, the notice keeps input from every
// other window while the run works. The callback asks the run to stop once
// Cancel was pressed, and does nothing once the notice is gone.
host::Progress ProcessingProgress(frmISProcessing& notice,
                                  std::chrono::milliseconds interval = std::chrono::milliseconds(100));

}  // namespace quaro::viewers
