#pragma once

#include <string>
#include <string_view>

namespace quaro::coefficients {

// The content of a coefficient text file as UTF-8: a leading UTF-8 byte-order
// mark (spreadsheets write one) is dropped, and a file that isn't valid
// UTF-8 is taken as Latin-1, the 8-bit text older installations wrote, so
// that accented class names reach the store intact either way.
std::string TextFileToUtf8(std::string_view content);

bool IsValidUtf8(std::string_view text);

}  // namespace quaro::coefficients
