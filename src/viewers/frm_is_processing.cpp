/*
 * Shows a progress bar with a Cancel button and links it to a running analysis through a callback.
 * The run calls the function made by ProcessingProgress, which updates the bar, lets Qt handle
 * events and returns false once Cancel was pressed. Cancelling is thus cooperative: the window
 * merely sets a flag.
 */
#include "viewers/frm_is_processing.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/qt/window_keys.h"

namespace quaro::viewers {
namespace {

// The bar counts in thousandths, so a fraction of 0.1234 shows as 123.
constexpr int kBarMaximum = 1000;

}  // namespace

frmISProcessing::frmISProcessing(QWidget* parent)
    : QWidget(parent),
      lblProcessing_(new QLabel("Performing Quarolin.  Please wait...", this)),
      prgProcessing_(new QProgressBar(this)),
      cmdCancel_(new QPushButton("&Cancel", this)) {
  setObjectName("frmISProcessing");
  setWindowTitle("Quarolin Tool");
  lblProcessing_->setObjectName("lblProcessing");
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  lblProcessing_->setFont(font);
  prgProcessing_->setObjectName("prgProcessing");
  prgProcessing_->setRange(0, kBarMaximum);
  prgProcessing_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("layProcessing");
  layout->addWidget(lblProcessing_);
  layout->addWidget(prgProcessing_);
  cmdCancel_->setObjectName("cmdCancel");
  layout->addWidget(cmdCancel_, 0, Qt::AlignRight);
  connect(cmdCancel_, &QPushButton::clicked, this, &frmISProcessing::RequestCancel);
  // Enter presses Cancel only when it has the focus: a run is never
  // stopped by a stray key.
  new ui::WindowKeys(*this, cmdCancel_, nullptr);
  setMinimumWidth(320);
}

void frmISProcessing::RequestCancel() {
  cancelRequested_ = true;
  // The request cannot be withdrawn, so further clicks are blocked while the run winds down.
  cmdCancel_->setEnabled(false);
  lblProcessing_->setText("Stopping the analysis...");
}

void frmISProcessing::SetProgress(double fraction) {
  // std::clamp would let NaN through, and lround has no defined result for it.
  double clamped = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
  prgProcessing_->setValue(static_cast<int>(std::lround(clamped * kBarMaximum)));
}

int frmISProcessing::ProgressValue() const { return prgProcessing_->value(); }

host::Progress ProcessingProgress(frmISProcessing& notice, std::chrono::milliseconds interval) {
  using Clock = std::chrono::steady_clock;
  // Held by shared_ptr so that copies of the callback keep one common pace.
  struct Pace {
    QPointer<frmISProcessing> notice;
    Clock::time_point last;
    bool first = true;
  };
  auto pace = std::make_shared<Pace>(Pace{&notice, {}, true});
  return [pace, interval](double fraction, std::string_view) {
    // The window is gone, so nobody can cancel any more and the run goes on.
    if (!pace->notice) return true;
    Clock::time_point now = Clock::now();
    // Limits the cost of redrawing: with an interval of 100 ms, calls at 0, 40 and 110 ms update
    // the bar at 0 and 110.
    if (pace->first || now - pace->last >= interval) {
      pace->first = false;
      pace->last = now;
      pace->notice->SetProgress(fraction);
      // Delivers the Cancel click and repaints while the run occupies the thread. A handler may
      // destroy the window here, hence the second test of the pointer below.
      QCoreApplication::processEvents();
    }
    return !pace->notice || !pace->notice->CancelRequested();
  };
}

}  // namespace quaro::viewers
