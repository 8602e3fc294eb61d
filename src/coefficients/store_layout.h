#pragma once

// How the store file is laid out on disk: one tag or text a line, indented by level.

#include <string>
#include <string_view>

namespace quaro::coefficients {

// Lays out a one-line serialization the way the store is written: every tag
// and every text on a line of its own ending in CR LF, two spaces of
// indentation per level, the document element itself indented by two. A
// short-form empty element counts as an opening tag, so what follows it is
// indented one level more; the reader doesn't mind.
std::string LayOutStore(std::string_view serialization);

}  // namespace quaro::coefficients
