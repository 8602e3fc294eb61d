#pragma once

// What the parameter-file tests need: prompts that record what was shown,
// and a way to collect the call-stack reports a piece of code makes.

#include "support/error_reports.h"
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "errors/error_handling.h"
#include "ui/prompts.h"

namespace quaro::test {

struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
};

class RecordingPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    shown.push_back({text, style.Code(), title});
    return ui::Answer::Ok;
  }
  std::string Input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}

  std::vector<ShownMessage> shown;
};

}  // namespace quaro::test
