#pragma once

// What every prompts implementation decides the same way: the title shown,
// line breaks, the buttons of a style and the answer taken when nobody
// answers.

#include <string>
#include <vector>

#include "ui/prompts.h"

namespace quaro::ui {

// The title as shown: kDefaultCaption for the empty title.
std::string ShownTitle(const std::string& title);

// CR LF and lone CR become LF.
std::string NormalizeLineBreaks(const std::string& text);

// The answers a box of these buttons can give, in the order of its buttons.
std::vector<Answer> AnswersOf(Buttons buttons);

// A box with more than an OK button asks something.
bool IsQuestion(Buttons buttons);

// The answer that changes least: Cancel where there is one, else No, else
// Abort (abort, retry, ignore: retrying unattended could loop), else OK.
Answer SafeAnswer(Buttons buttons);

// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
std::string AnswerName(Answer answer);

}  // namespace quaro::ui
