#pragma once

// Text that comes from outside the store turned into UTF-8, and the characters a name can't carry.

#include <string>
#include <string_view>

#include "util/utf8.h"

namespace quaro::coefficients {

// Text that came from outside (a coefficient text file, a merge file, a
// name typed on a command line) as UTF-8: a leading UTF-8 byte-order mark
// (spreadsheets write one) is dropped, and text that isn't valid UTF-8 is
// taken as Windows-1252, the 8-bit text spreadsheets and older
// installations wrote, so that "–" and "’" arrive as themselves.
std::string TextFileToUtf8(std::string_view content);

// True when valid UTF-8 `text` holds a character that a name can't carry
// into the store: a control character other than tab (C0, DEL, C1), or
// U+FFFE / U+FFFF, which XML does not allow.
bool HoldsControlCharacter(std::string_view text);

// `text` as a terminal may show it: every control character (tab, C0, DEL,
// C1) and every byte that is no UTF-8 written as an escape, \x1b for a
// byte, \u009b for a C1 character, so that a store's names can't move the
// cursor, recolour the screen or break a line of tab-separated output.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace quaro::coefficients
