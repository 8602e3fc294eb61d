#pragma once

// The prompts of `quaro run`: the console's prompts (messages on standard
// error under their titles; --yes answers OK, else the terminal is asked
// when standard input is one, else the safe answer), with a line of
// progress marks ended before each box. --quiet keeps the notices back.

#include "run_progress.h"
#include "ui/console_prompts.h"

namespace quaro::cli {

class RunPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  RunPrompts(bool yes, bool quiet, TermProgress& progress)
      : console_(ui::ConsoleAnswers{yes, {}, {}, {}, {}}), quiet_(quiet), progress_(progress) {}

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override {
    progress_.BreakLine();
    return console_.Message(text, style, title);
  }
  void Notice(const std::string& text, const std::string& title) override {
    if (!quiet_) Message(text, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Information}, title);
  }
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override {
    progress_.BreakLine();
    return console_.Input(prompt, title, defaultText);
  }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}

 private:
  ui::ConsolePrompts console_;
  bool quiet_;
  TermProgress& progress_;
};

}  // namespace quaro::cli
