#pragma once

// The prompts the extension shows its messages with: Qt dialogs inside a
// widget host, the console elsewhere.

#include <memory>

#include "ui/prompts.h"

namespace quaro::ext {

std::unique_ptr<ui::Prompts> MakeHostPrompts();

// True when the host runs a widget application the extension's windows can
// live in.
bool InWidgetHost();

}  // namespace quaro::ext
