/*
 * Runs message boxes, input boxes and file dialogs as text on a stream. Each prompt prints its
 * title and text first, then looks for an answer in a fixed order: what the caller put into
 * answers_, then a line typed at the terminal if interactive_ is set, then a fallback that counts
 * as refusing or cancelling. The queues in answers_ are shared by all prompts of an object and
 * shrink as they are used, so the order in which prompts come up decides which answer each one
 * gets. Every path that answers goes through a local `taken`, which prints the answer with its
 * source before returning it.
 */
#include "ui/console_prompts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "ui/file_filter.h"
#include "ui/message_text.h"

namespace quaro::ui {
namespace {

// Guards each answer that wasn't typed: a box must not return a button it doesn't have, such as
// Yes from an OK/Cancel box.
bool Offers(Buttons buttons, Answer answer) {
  auto answers = AnswersOf(buttons);
  return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

// "[Y]es/[N]o/[C]ancel"
std::string Choices(Buttons buttons) {
  std::string choices;
  for (Answer answer : AnswersOf(buttons)) {
    std::string name = AnswerName(answer);
    if (!choices.empty()) choices += "/";
    choices += "[" + name.substr(0, 1) + "]" + name.substr(1);
  }
  return choices;
}

// The answer whose name or first letter the user typed.
bool ParseAnswer(const std::string& line, Buttons buttons, Answer& answer) {
  std::string typed;
  // Drops whitespace anywhere in the line, not just at its ends, and lowers the rest, so " Y "
  // becomes "y". The cast to unsigned char is needed because the ctype functions are undefined for
  // negative char values.
  for (char c : line)
    if (!std::isspace(static_cast<unsigned char>(c))) typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (typed.empty()) return false;
  for (Answer candidate : AnswersOf(buttons)) {
    std::string name = AnswerName(candidate);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // A single letter is enough because no button set has two names with the same initial. A new
    // answer or button set has to keep that, or the earlier button wins.
    if (typed == name || typed == name.substr(0, 1)) {
      answer = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

ConsolePrompts::ConsolePrompts(ConsoleAnswers answers)
    : ConsolePrompts(std::move(answers), std::cerr, std::cin, isatty(STDIN_FILENO) == 1) {}

ConsolePrompts::ConsolePrompts(ConsoleAnswers answers, std::ostream& out)
    : ConsolePrompts(std::move(answers), out, std::cin, isatty(STDIN_FILENO) == 1) {}

ConsolePrompts::ConsolePrompts(ConsoleAnswers answers, std::ostream& out, std::istream& in, bool interactive)
    : answers_(std::move(answers)), out_(out), in_(in), interactive_(interactive) {}

// Flushes first, since the prompts before it end without a line break and could otherwise stay in
// the buffer while the program waits. False means end of input or a failed stream; callers must
// then stop asking.
bool ConsolePrompts::ReadLine(std::string& line) {
  out_.flush();
  return static_cast<bool>(std::getline(in_, line));
}

Answer ConsolePrompts::Message(const std::string& text, MessageStyle style, const std::string& title) {
  // The lookup in byTitle below uses the title as shown, so a box without a title is found under
  // kDefaultCaption.
  std::string shownTitle = ShownTitle(title);
  out_ << shownTitle << "\n" << NormalizeLineBreaks(text) << "\n";
  if (!IsQuestion(style.buttons)) {
    out_.flush();
    return Answer::Ok;
  }

  auto taken = [&](Answer answer, const char* why) {
    out_ << "Answer: " << AnswerName(answer) << " (" << why << ")\n";
    out_.flush();
    return answer;
  };
  // An answer this box doesn't offer is passed over, not an error, and the search goes on with the
  // queue.
  if (auto found = answers_.byTitle.find(shownTitle);
      found != answers_.byTitle.end() && Offers(style.buttons, found->second))
    return taken(found->second, "given for this title");
  // Only the front of the queue is tried. If it doesn't fit this box it stays there for a later
  // question, and this one falls through to the next source.
  if (!answers_.messages.empty() && Offers(style.buttons, answers_.messages.front())) {
    Answer answer = answers_.messages.front();
    answers_.messages.pop_front();
    return taken(answer, "given");
  }
  // No button set has both Yes and OK. Abort/Retry/Ignore and Retry/Cancel have neither, so those
  // boxes still go to the terminal or the safe answer.
  if (answers_.yes) {
    if (Offers(style.buttons, Answer::Yes)) return taken(Answer::Yes, "--yes");
    if (Offers(style.buttons, Answer::Ok)) return taken(Answer::Ok, "--yes");
  }
  if (interactive_) {
    std::string line;
    // Asks again after an unreadable answer; only end of input leaves the loop without one.
    while (true) {
      out_ << Choices(style.buttons) << "? ";
      if (!ReadLine(line)) break;
      Answer answer;
      if (ParseAnswer(line, style.buttons, answer)) return taken(answer, "typed");
    }
    out_ << "\n";
  }
  return taken(SafeAnswer(style.buttons), "no answer given; the safe default");
}

std::string ConsolePrompts::Input(const std::string& prompt, const std::string& title,
                                  const std::string& defaultText) {
  out_ << ShownTitle(title) << "\n" << NormalizeLineBreaks(prompt) << "\n";
  auto taken = [&](const std::string& text, const char* why) {
    out_ << "Input: \"" << text << "\" (" << why << ")\n";
    out_.flush();
    return text;
  };
  // A given text is returned as it is, even when empty, and comes before --yes, so the default
  // text is used only once the queue has run out.
  if (!answers_.inputs.empty()) {
    std::string text = answers_.inputs.front();
    answers_.inputs.pop_front();
    return taken(text, "given");
  }
  if (answers_.yes) return taken(defaultText, "--yes: the default text");
  if (interactive_) {
    out_ << "[" << defaultText << "]: ";
    std::string line;
    // An empty line keeps the default text, as OK on an unchanged box does.
    if (ReadLine(line)) return taken(line.empty() ? defaultText : line, "typed");
    out_ << "\n";
  }
  return taken("", "no answer given; cancelled");
}

std::string ConsolePrompts::FileDialog(const FileDialogOptions& options, bool save) {
  out_ << ShownTitle(options.title) << "\n" << (save ? "Save as" : "Open");
  if (!options.filter.empty()) out_ << " (" << options.filter << ")";
  out_ << "\n";

  // A file that must exist and doesn't is refused, as the dialog refuses it.
  auto acceptable = [&](std::string& path) {
    // Changes the caller's string in place, before the existence test: with the default extension
    // "txt", "report" becomes "report.txt", and that is the name tested, confirmed and returned.
    path = WithDefaultExtension(path, options.defaultExtension);
    if (!save && options.fileMustExist && !std::filesystem::exists(path)) {
      out_ << "The file \"" << path << "\" does not exist.\n";
      return false;
    }
    return true;
  };
  auto taken = [&](const std::string& path, const char* why) {
    out_ << "File: \"" << path << "\" (" << why << ")\n";
    out_.flush();
    return path;
  };
  if (!answers_.files.empty()) {
    std::string path = answers_.files.front();
    answers_.files.pop_front();
    // An empty entry in the queue stands for a cancelled dialog and skips the checks. A refused
    // path is used up as well, and the dialog ends as cancelled without asking at the terminal.
    if (path.empty() || acceptable(path)) return taken(path, "given");
    return taken("", "the given file was refused; cancelled");
  }
  if (interactive_) {
    std::string line;
    while (true) {
      out_ << "Path (empty to cancel): ";
      if (!ReadLine(line) || line.empty()) break;
      if (!acceptable(line)) continue;
      // A path given up front is the caller's decision; a typed one over an
      // existing file is confirmed, as the dialog's overwrite prompt does.
      if (save && options.overwritePrompt && std::filesystem::exists(line)) {
        out_ << "\"" << line << "\" already exists. Replace it? [Y]es/[N]o? ";
        std::string confirm;
        Answer answer;
        // Anything but a clear yes returns to the path prompt. At end of input the next ReadLine
        // fails too, so the loop ends as cancelled and doesn't spin.
        if (!ReadLine(confirm) || !ParseAnswer(confirm, Buttons::YesNo, answer) || answer != Answer::Yes) continue;
      }
      return taken(line, "typed");
    }
  }
  return taken("", "no answer given; cancelled");
}

std::string ConsolePrompts::OpenFile(const FileDialogOptions& options) { return FileDialog(options, false); }
std::string ConsolePrompts::SaveFile(const FileDialogOptions& options) { return FileDialog(options, true); }

void ConsolePrompts::Beep() {
  out_ << '\a';
  out_.flush();
}

}  // namespace quaro::ui
