#pragma once

// The prompts of `quaro run`: messages go to standard error under their
// titles. A question (OK/Cancel, Yes/No) is answered OK or Yes with --yes;
// without it the user is asked when standard input is a terminal, and
// otherwise the answer is Cancel or No.

#include <istream>
#include <ostream>

#include "run_progress.h"
#include "ui/prompts.h"

namespace quaro::cli {

class RunPrompts final : public ui::Prompts {
 public:
  using ui::Prompts::Message;
  RunPrompts(std::ostream& out, std::istream& in, bool yes, bool interactive, TermProgress* progress)
      : out_(out), in_(in), yes_(yes), interactive_(interactive), progress_(progress) {}

  ui::Answer Message(const std::string& text, ui::MessageStyle style, const std::string& title) override;
  std::string Input(const std::string&, const std::string&, const std::string&) override { return {}; }
  std::string OpenFile(const ui::FileDialogOptions&) override { return {}; }
  std::string SaveFile(const ui::FileDialogOptions&) override { return {}; }
  void Beep() override {}

 private:
  ui::Answer Ask(ui::Answer agree, ui::Answer refuse);

  std::ostream& out_;
  std::istream& in_;
  bool yes_;
  bool interactive_;
  TermProgress* progress_;
};

}  // namespace quaro::cli
