/*
 * Stands in for the user in tests: Message stores what it was given and returns Ok, while the
 * input and file prompts return an empty string at once.
 */
#pragma once

// Prompts that record every message and answer from a script.

#include <string>
#include <vector>

#include "ui/prompts.h"

namespace quaro::test {

struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
};

// The using declaration keeps the base class's other Message overloads callable, which the
// override would otherwise hide.
class RecordingPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    messages.push_back({text, style.Code(), title});
    return ui::Answer::Ok;
  }
  std::string Input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}

  std::vector<ShownMessage> messages;
};

}  // namespace quaro::test
