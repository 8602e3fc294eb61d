#pragma once

// Prompts on a console: every box is printed (title, then its text); a
// question is answered from what the caller gave (a --yes policy, answers by
// title, a queue), else from the terminal when standard input is one, else
// with the safe answer. A printed line tells which answer was taken.

#include <deque>
#include <iosfwd>
#include <map>
#include <string>

#include "ui/prompts.h"

namespace quaro::ui {

struct ConsoleAnswers {
  // OK or Yes to every message box that offers one, the default text to
  // every input box. File dialogs are not answered by it.
  bool yes = false;
  // The answer to a box of this title (as shown: the default caption for
  // boxes without one). Used every time the title comes up.
  std::map<std::string, Answer> byTitle;
  // Taken in order, one per question of its kind.
  std::deque<Answer> messages;
  std::deque<std::string> inputs;
  std::deque<std::string> files;
};

class ConsolePrompts final : public Prompts {
 public:
  using Prompts::Message;

  // Standard error for output; the terminal is asked only when standard
  // input is one.
  explicit ConsolePrompts(ConsoleAnswers answers = {});
  ConsolePrompts(ConsoleAnswers answers, std::ostream& out);
  // For tests: the streams and whether `in` counts as a terminal.
  ConsolePrompts(ConsoleAnswers answers, std::ostream& out, std::istream& in, bool interactive);

  Answer Message(const std::string& text, MessageStyle style, const std::string& title) override;
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string OpenFile(const FileDialogOptions& options) override;
  std::string SaveFile(const FileDialogOptions& options) override;
  void Beep() override;

 private:
  std::string FileDialog(const FileDialogOptions& options, bool save);
  bool ReadLine(std::string& line);

  ConsoleAnswers answers_;
  std::ostream& out_;
  std::istream& in_;
  bool interactive_;
};

}  // namespace quaro::ui
