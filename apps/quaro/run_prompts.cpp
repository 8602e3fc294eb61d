/*
 * Prints a message and finds its answer: agreement under --yes, refusal when nobody can be asked,
 * otherwise what the user types.
 */
#include "run_prompts.h"

#include <string>

#include "console_prompts.h"

namespace quaro::cli {

ui::Answer RunPrompts::Message(const std::string& text, ui::MessageStyle style, const std::string& title) {
  if (progress_) progress_->BreakLine();
  out_ << (title.empty() ? ui::kDefaultCaption : title) << ": " << TerminalText(text) << std::endl;
  switch (style.buttons) {
    case ui::Buttons::OkCancel:
      return Ask(ui::Answer::Ok, ui::Answer::Cancel);
    case ui::Buttons::YesNo:
    case ui::Buttons::YesNoCancel:
      return Ask(ui::Answer::Yes, ui::Answer::No);
    case ui::Buttons::RetryCancel:
      // Retry and abort boxes are settled without asking, so --yes doesn't make a failed step
      // repeat.
      return ui::Answer::Cancel;
    case ui::Buttons::AbortRetryIgnore:
      return ui::Answer::Abort;
    default:
      return ui::Answer::Ok;
  }
}

ui::Answer RunPrompts::Ask(ui::Answer agree, ui::Answer refuse) {
  const bool yesNo = agree == ui::Answer::Yes;
  if (yes_) {
    out_ << "(answered " << (yesNo ? "Yes" : "OK") << " by --yes)" << std::endl;
    return agree;
  }
  if (!interactive_) {
    out_ << "(answered " << (yesNo ? "No" : "Cancel") << "; pass --yes to agree)" << std::endl;
    return refuse;
  }
  out_ << (yesNo ? "[y]es or [n]o? " : "[o]k or [c]ancel? ") << std::flush;
  std::string answer;
  // End of input counts as a refusal.
  if (!std::getline(in_, answer)) return refuse;
  // Setting bit 0x20 lowers an ASCII letter: 'Y' (0x59) becomes 'y' (0x79). Both 'y' and 'o' agree
  // to either question; an empty line refuses.
  const char first = answer.empty() ? '\0' : static_cast<char>(answer[0] | 0x20);
  return (first == 'y' || first == 'o') ? agree : refuse;
}

}  // namespace quaro::cli
