/*
 * Splits a style code by bit masks: 49 gives 1 (OkCancel) and 48 (Exclamation).
 */
#include "ui/prompts.h"

namespace quaro::ui {

MessageStyle MessageStyle::FromCode(int code) {
  MessageStyle style;
  style.buttons = static_cast<Buttons>(code & 0x7);
  int icon = code & 0x70;
  // 80, 96 and 112 pass the mask but name no icon.
  style.icon = (icon == 16 || icon == 32 || icon == 48 || icon == 64) ? static_cast<Icon>(icon) : Icon::None;
  return style;
}

}  // namespace quaro::ui
