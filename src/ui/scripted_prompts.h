#pragma once

// Prompts for tests: records every box in the order shown and answers from
// queues the test fills. An empty queue gives the safe answer (Cancel, No,
// Abort or OK; the empty text; no file), and the record says so.

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "ui/prompts.h"

namespace quaro::ui {

enum class PromptKind { Message, Input, OpenFile, SaveFile, Beep };

struct ShownPrompt {
  PromptKind kind = PromptKind::Message;
  std::string text;         // message text or input prompt, as passed
  MessageStyle style;       // messages
  std::string title;        // as passed (empty for the default caption)
  std::string defaultText;  // input boxes
  FileDialogOptions options;  // file dialogs
  Answer answer = Answer::Ok;  // messages
  std::vector<std::string> buttonNames;  // questions asked with named buttons
  std::string answerText;      // input boxes and file dialogs
  bool defaulted = false;      // no scripted answer was left
};

// A message as tests compare it.
struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
  bool operator==(const ShownMessage&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ShownMessage& message);

class ScriptedPrompts final : public Prompts {
 public:
  using Prompts::Message;

  ScriptedPrompts& AnswerWith(Answer answer);
  ScriptedPrompts& InputWith(std::string text);
  ScriptedPrompts& OpenWith(std::string path);
  ScriptedPrompts& SaveWith(std::string path);

  Answer Message(const std::string& text, MessageStyle style, const std::string& title) override;
  Answer Ask(const std::string& text, MessageStyle style, const std::string& title,
             const std::vector<std::string>& names) override;
  std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string OpenFile(const FileDialogOptions& options) override;
  std::string SaveFile(const FileDialogOptions& options) override;
  void Beep() override;

  const std::vector<ShownPrompt>& Shown() const { return shown_; }
  // Message boxes only, in order.
  std::vector<ShownMessage> Messages() const;
  std::vector<std::string> MessageTexts() const;
  int Count(PromptKind kind) const;
  // Prompts answered by the safe default because their queue was empty.
  int DefaultedCount() const;
  // Scripted answers never asked for; a test that scripted a dialog expects 0.
  std::size_t UnusedAnswers() const;
  // Everything shown, one line each, for failure messages.
  std::string Describe() const;
  void Clear();

 private:
  std::deque<Answer> answers_;
  std::deque<std::string> inputs_;
  std::deque<std::string> opens_;
  std::deque<std::string> saves_;
  std::vector<ShownPrompt> shown_;
};

}  // namespace quaro::ui
