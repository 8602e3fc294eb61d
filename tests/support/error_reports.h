#pragma once

// Catching what the error module reports. Its dialog and formatted flag are
// per thread, so a test runs the code under test on a fresh thread to start
// from a clean module state.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "errors/error_handling.h"

namespace quaro::test {

class RecordingErrorDialog final : public IErrorDialog {
 public:
  explicit RecordingErrorDialog(std::vector<std::string>* reports) : reports_(reports) {}
  void AppendErrorText(const std::string& text) override { reports_->push_back(text); }
  void SetVisible(bool visible) override { visible_ = visible; }
  bool Visible() const override { return visible_; }

 private:
  std::vector<std::string>* reports_;
  bool visible_ = false;
};

// Runs body on a thread of its own with a recording error-log dialog and
// returns the reports it made, earlier first.
template <class Body>
std::vector<std::string> ReportsOf(Body body) {
  std::vector<std::string> reports;
  std::thread([&] {
    ErrorHandling::Install([&] { return std::make_unique<RecordingErrorDialog>(&reports); }, nullptr);
    body();
  }).join();
  return reports;
}

}  // namespace quaro::test
