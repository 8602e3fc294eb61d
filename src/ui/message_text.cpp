/*
 * Holds the rules for message boxes that don't depend on how they are shown. AnswersOf is the
 * base: IsQuestion and SafeAnswer both work from its list, so a new button set needs its case
 * there.
 */
#include "ui/message_text.h"

#include <algorithm>

namespace quaro::ui {

std::string ShownTitle(const std::string& title) { return title.empty() ? kDefaultCaption : title; }

std::string NormalizeLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      result += text[i];
      continue;
    }
    result += '\n';
    // Skips the LF of a CR LF pair, so "a\r\nb\rc" becomes "a\nb\nc" and not a text with a blank
    // line.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return result;
}

std::vector<Answer> AnswersOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
  }
  // Reached for values that name no button set, such as the 6 and 7 that MessageStyle::FromCode
  // can produce; such a box counts as a plain OK box.
  return {Answer::Ok};
}

bool IsQuestion(Buttons buttons) { return AnswersOf(buttons).size() > 1; }

Answer SafeAnswer(Buttons buttons) {
  std::vector<Answer> answers = AnswersOf(buttons);
  // The order of this list decides, not the order of the buttons: Retry/Cancel gives Cancel
  // although Retry comes first.
  for (Answer preferred : {Answer::Cancel, Answer::No, Answer::Abort})
    if (std::find(answers.begin(), answers.end(), preferred) != answers.end()) return preferred;
  return Answer::Ok;
}

std::string AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok: return "OK";
    case Answer::Cancel: return "Cancel";
    case Answer::Abort: return "Abort";
    case Answer::Retry: return "Retry";
    case Answer::Ignore: return "Ignore";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
  }
  return "OK";
}

}  // namespace quaro::ui
