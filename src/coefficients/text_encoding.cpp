/*
 * Brings outside text to UTF-8 and finds or escapes control characters in text. The conversion
 * decides once for the whole input: either all of it is valid UTF-8 and is copied, or each byte is
 * converted as Windows-1252. The two control-character functions walk by Utf8SequenceAt, whose
 * length of 0 marks a byte that starts no valid sequence.
 */
#include "coefficients/text_encoding.h"

#include <cstdint>

namespace quaro::coefficients {
namespace {

// Windows-1252 for 0x80 to 0x9F. The five bytes the code page leaves
// undefined keep their own code point, as Windows itself maps them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the longest form needed, since the largest code passed in is 0x2122; 0x20AC
// comes out as E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool HoldsControlCharacter(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    length = Utf8SequenceAt(text, i, code);
    // A stray byte is judged by its own value and stepped over alone: 0x9B counts as a control
    // character, 0xE9 does not.
    if (length == 0) {
      length = 1;
      code = static_cast<unsigned char>(text[i]);
    }
    if ((code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F) || code == 0xFFFE || code == 0xFFFF)
      return true;
  }
  return false;
}

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  std::uint32_t code = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    length = Utf8SequenceAt(text, i, code);
    // The escape is made from the byte, not from `code`, so it holds for a broken sequence too.
    // Stepping by one lets a valid character right after it still be shown.
    if (length == 0 || code < 0x20 || code == 0x7F) {
      const auto byte = static_cast<unsigned char>(text[i]);
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      length = 1;
    } else if (code >= 0x80 && code <= 0x9F) {
      shown += {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
    } else {
      shown.append(text.substr(i, length));
    }
  }
  return shown;
}

std::string TextFileToUtf8(std::string_view content) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (content.substr(0, kBom.size()) == kBom) content.remove_prefix(kBom.size());
  if (IsValidUtf8(content)) return std::string(content);
  std::string converted;
  converted.reserve(content.size() * 2);
  for (char c : content) {
    auto byte = static_cast<unsigned char>(c);
    AppendUtf8(converted, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
  }
  return converted;
}

}  // namespace quaro::coefficients
