/*
 * Converts between paths and file: URIs byte by byte, so a name that is not valid UTF-8 survives
 * in UTF-8 text. FileNameText chooses the form when writing and PathOfFileNameText undoes it when
 * reading; both depend on the same "file:" prefix, compared case-sensitively.
 */
#include "util/file_uri.h"

#include <filesystem>

#include "util/utf8.h"

namespace quaro {

namespace {

constexpr std::string_view kScheme = "file:";

// "%" is not kept, so a percent sign in a name becomes %25 and can't be mistaken for an escape.
bool KeptInUri(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string FileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the absolute path can't be determined, the path is used as given. Normalizing works on the
  // text alone: /data/x/../a becomes /data/a without looking at the disk.
  const std::string whole = error ? path : absolute.lexically_normal().string();
  std::string uri = "file://";
  // The byte must be unsigned: 0xE9 splits into 14 and 9, giving %E9, whereas a negative char
  // would index outside kHex.
  for (unsigned char c : whole) {
    if (KeptInUri(c)) {
      uri += static_cast<char>(c);
    } else {
      uri += {'%', kHex[c >> 4], kHex[c & 0xF]};
    }
  }
  return uri;
}

std::string FileNameText(const std::string& path) {
  const bool plain = IsValidUtf8(path) && path.compare(0, kScheme.size(), kScheme) != 0;
  return plain ? path : FileUri(path);
}

std::optional<std::string> PathOfFileUri(std::string_view text) {
  if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  text.remove_prefix(kScheme.size());
  if (text.substr(0, 2) != "//") return std::nullopt;
  text.remove_prefix(2);
  if (text.substr(0, 9) == "localhost") text.remove_prefix(9);
  // Also rejects other hosts, and "localhostx/p", where "x" is left in front.
  if (text.empty() || text.front() != '/') return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      path += text[i];
      continue;
    }
    // Both digits must lie within the text, so a trailing "%4" makes the whole URI invalid. "%E9"
    // gives 14 * 16 + 9 = 233.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

// A text that is no valid file: URI is taken as the path itself.
std::string PathOfFileNameText(const std::string& text) { return PathOfFileUri(text).value_or(text); }

}  // namespace quaro
