#pragma once

// The notice shown while a run works, with a bar that a run's progress
// callback can feed.

#include <QWidget>
#include <chrono>

#include "host/progress.h"

class QLabel;
class QProgressBar;

namespace quaro::viewers {

class frmISProcessing : public QWidget {
  Q_OBJECT

 public:
  explicit frmISProcessing(QWidget* parent = nullptr);

  // fraction in 0..1; values outside are clamped.
  void SetProgress(double fraction);
  int ProgressValue() const;

 private:
  QLabel* lblProcessing_;
  QProgressBar* prgProcessing_;
};

// A progress callback for a run that updates the notice's bar and lets the
// window repaint, at most once per interval so that the run isn't slowed.
// User input stays queued: the run is synchronous. The callback never asks
// to stop, and does nothing once the notice is gone.
host::Progress ProcessingProgress(frmISProcessing& notice,
                                  std::chrono::milliseconds interval = std::chrono::milliseconds(100));

}  // namespace quaro::viewers
