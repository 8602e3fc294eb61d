#pragma once

// The prompts the extension shows its messages with: message boxes of the
// toolkit inside a widget host, standard error elsewhere.

#include <memory>

#include "ui/prompts.h"

namespace quaro::ext {

std::unique_ptr<ui::Prompts> MakeHostPrompts();

// True when the host runs a widget application the extension's windows can
// live in.
bool InWidgetHost();

}  // namespace quaro::ext
