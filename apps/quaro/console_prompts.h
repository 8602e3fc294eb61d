#pragma once

// The command line's prompts: messages go to standard error under their
// titles; input boxes take the answers given by the options, each once, and
// then read as Cancel, so a question asked again (a name already in use)
// ends the command instead of looping. Questions with Yes and No are
// answered No: the command line never agrees to anything it was not told.

#include <deque>
#include <ostream>
#include <string>

#include "ui/prompts.h"

namespace quaro::cli {

class ConsolePrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  explicit ConsolePrompts(std::ostream& messages, std::deque<std::string> answers = {})
      : out_(messages), answers_(std::move(answers)) {}

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override;
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string OpenFile(const ui::FileDialogOptions& options) override;
  std::string SaveFile(const ui::FileDialogOptions& options) override;
  void Beep() override {}

  // True once a message with the critical or exclamation icon was shown.
  bool ShowedProblem() const { return showedProblem_; }

 private:
  std::ostream& out_;
  std::deque<std::string> answers_;
  bool showedProblem_ = false;
};

// A box's text for a terminal: CR LF and lone CR become line breaks.
std::string TerminalText(const std::string& text);

}  // namespace quaro::cli
