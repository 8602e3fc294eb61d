/*
 * Answers message and input boxes without a window: a message is written to the stream under its
 * title and gets a fixed answer, and an input box takes the next answer from a queue.
 */
#include "console_prompts.h"

namespace quaro::cli {

std::string TerminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so "a\r\nb" gives one line break instead of two. The length
      // test keeps a CR at the very end from reading past the text.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

ui::Answer ConsolePrompts::Message(const std::string& text, ui::MessageStyle style, const std::string& title) {
  if (style.icon == ui::Icon::Critical || style.icon == ui::Icon::Exclamation) showedProblem_ = true;
  out_ << (title.empty() ? ui::kDefaultCaption : title) << ": " << TerminalText(text) << std::endl;
  switch (style.buttons) {
    case ui::Buttons::YesNo:
    case ui::Buttons::YesNoCancel:
      return ui::Answer::No;
    default:
      return ui::Answer::Ok;
  }
}

std::string ConsolePrompts::Input(const std::string&, const std::string&, const std::string&) {
  if (answers_.empty()) return {};
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// Files are named on the command line, never chosen in a dialog.
std::string ConsolePrompts::OpenFile(const ui::FileDialogOptions&) { return {}; }
std::string ConsolePrompts::SaveFile(const ui::FileDialogOptions&) { return {}; }

}  // namespace quaro::cli
