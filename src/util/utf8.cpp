/*
 * Decodes UTF-8 strictly, one sequence at a time; IsValidUtf8 steps through the text by the
 * lengths returned.
 */
#include "util/utf8.h"

namespace quaro {

// i must be below text.size(), as the lead byte is read unchecked. `code` may be overwritten even
// when 0 is returned.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& code) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  code = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes require, and is refused.
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool IsValidUtf8(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length)
    if ((length = Utf8SequenceAt(text, i, code)) == 0) return false;
  return true;
}

}  // namespace quaro
