/*
 * Stands in for the dialogs by taking answers from four queues, one each for questions, input
 * texts, open paths and save paths, and appending a record per prompt. The test fills the queues
 * first, runs the code, then reads the records through the query methods. Each queue is first in,
 * first out, and independent of the others: an open dialog does not use up a path scripted for
 * saving. A prompt whose queue is empty still returns, with its record marked as defaulted.
 */
#include "ui/scripted_prompts.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "ui/message_text.h"

namespace quaro::ui {
namespace {

// Leaves value untouched when the queue is empty. The text prompts rely on this: their answerText
// then stays the empty string it was created with.
template <class T>
bool Take(std::deque<T>& queue, T& value) {
  if (queue.empty()) return false;
  value = std::move(queue.front());
  queue.pop_front();
  return true;
}

const char* KindName(PromptKind kind) {
  switch (kind) {
    case PromptKind::Message: return "message";
    case PromptKind::Input: return "input";
    case PromptKind::OpenFile: return "open";
    case PromptKind::SaveFile: return "save";
    case PromptKind::Beep: return "beep";
  }
  return "?";
}

// Fills the fields shared by the kinds of prompt; the rest keep their defaults until the caller
// sets those that apply.
ShownPrompt Record(PromptKind kind, const std::string& text, const std::string& title) {
  ShownPrompt shown;
  shown.kind = kind;
  shown.text = text;
  shown.title = title;
  return shown;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ShownMessage& message) {
  return out << "{\"" << message.text << "\", " << message.style << ", \"" << message.title << "\"}";
}

// Returns the object so that calls can be chained; answers are used in the order they were added.
ScriptedPrompts& ScriptedPrompts::AnswerWith(Answer answer) {
  answers_.push_back(answer);
  return *this;
}
ScriptedPrompts& ScriptedPrompts::InputWith(std::string text) {
  inputs_.push_back(std::move(text));
  return *this;
}
ScriptedPrompts& ScriptedPrompts::OpenWith(std::string path) {
  opens_.push_back(std::move(path));
  return *this;
}
ScriptedPrompts& ScriptedPrompts::SaveWith(std::string path) {
  saves_.push_back(std::move(path));
  return *this;
}

Answer ScriptedPrompts::Message(const std::string& text, MessageStyle style, const std::string& title) {
  ShownPrompt shown = Record(PromptKind::Message, text, title);
  shown.style = style;
  // An OK-only box asks nothing, so it takes no scripted answer.
  if (!IsQuestion(style.buttons)) {
    shown.answer = Answer::Ok;
  } else if (!Take(answers_, shown.answer)) {
    // Only a question can be defaulted; an OK-only box keeps defaulted false, so it doesn't raise
    // DefaultedCount.
    shown.answer = SafeAnswer(style.buttons);
    shown.defaulted = true;
  }
  shown_.push_back(shown);
  return shown.answer;
}

// Message picks the answer and appends the record, so shown_.back() is the record of this very
// question. The names are only noted there; the script still answers with an Answer value, and the
// record's kind is Message.
Answer ScriptedPrompts::Ask(const std::string& text, MessageStyle style, const std::string& title,
                            const std::vector<std::string>& names) {
  const Answer answer = Message(text, style, title);
  shown_.back().buttonNames = names;
  return answer;
}

std::string ScriptedPrompts::Input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
  ShownPrompt shown = Record(PromptKind::Input, prompt, title);
  shown.defaultText = defaultText;
  // The default text is recorded but not returned: with an empty queue the result is "", even for
  // a box that offered "Layer1". To accept the offered text, a test must script it.
  shown.defaulted = !Take(inputs_, shown.answerText);
  shown_.push_back(shown);
  return shown.answerText;
}

// File dialogs have no text of their own, so the record's text stays empty and the full options
// are kept for checking filters, folder and flags. An empty path scripted with OpenWith acts as a
// cancelled dialog without being marked as defaulted.
std::string ScriptedPrompts::OpenFile(const FileDialogOptions& options) {
  ShownPrompt shown = Record(PromptKind::OpenFile, {}, options.title);
  shown.options = options;
  shown.defaulted = !Take(opens_, shown.answerText);
  shown_.push_back(shown);
  return shown.answerText;
}

std::string ScriptedPrompts::SaveFile(const FileDialogOptions& options) {
  ShownPrompt shown = Record(PromptKind::SaveFile, {}, options.title);
  shown.options = options;
  shown.defaulted = !Take(saves_, shown.answerText);
  shown_.push_back(shown);
  return shown.answerText;
}

void ScriptedPrompts::Beep() { shown_.push_back(Record(PromptKind::Beep, {}, {})); }

// Reduces the style to its numeric code, so a test can compare whole lists of messages with ==.
// Questions asked through Ask are included, without their button names.
std::vector<ShownMessage> ScriptedPrompts::Messages() const {
  std::vector<ShownMessage> messages;
  for (const ShownPrompt& shown : shown_)
    if (shown.kind == PromptKind::Message) messages.push_back({shown.text, shown.style.Code(), shown.title});
  return messages;
}

std::vector<std::string> ScriptedPrompts::MessageTexts() const {
  std::vector<std::string> texts;
  for (const ShownPrompt& shown : shown_)
    if (shown.kind == PromptKind::Message) texts.push_back(shown.text);
  return texts;
}

int ScriptedPrompts::Count(PromptKind kind) const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [kind](const auto& s) { return s.kind == kind; }));
}

int ScriptedPrompts::DefaultedCount() const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(), [](const auto& s) { return s.defaulted; }));
}

// Sums what is left in the four queues: one answer and two save paths give 3.
std::size_t ScriptedPrompts::UnusedAnswers() const {
  return answers_.size() + inputs_.size() + opens_.size() + saves_.size();
}

// An input box answered from the script reads: input "Name" title "New" -> "Roads". With no script
// left it ends in: -> "" (default). A beep is just its kind name.
std::string ScriptedPrompts::Describe() const {
  std::ostringstream out;
  for (const ShownPrompt& shown : shown_) {
    out << KindName(shown.kind);
    if (shown.kind == PromptKind::Message)
      out << " " << ShownMessage{shown.text, shown.style.Code(), shown.title} << " -> " << AnswerName(shown.answer);
    else if (shown.kind != PromptKind::Beep)
      out << " \"" << shown.text << "\" title \"" << shown.title << "\" -> \"" << shown.answerText << "\"";
    if (shown.defaulted) out << " (default)";
    out << "\n";
  }
  return out.str();
}

// Drops unused answers along with the records, so answers for a next run must be queued after this
// call.
void ScriptedPrompts::Clear() {
  answers_.clear();
  inputs_.clear();
  opens_.clear();
  saves_.clear();
  shown_.clear();
}

}  // namespace quaro::ui
