/*
 * Escapes the separator in a parameter value and restores it, so that encoded text never holds a
 * bare separator.
 */
#include "params/param_file_format.h"

namespace quaro::param_file {
namespace {

constexpr std::string_view kEncodedSeparator = "%23";
constexpr std::string_view kEncodedPercent = "%25";

}  // namespace

std::string EncodeValue(std::string_view value) {
  std::string encoded;
  encoded.reserve(value.size());
  for (char c : value) {
    if (c == kSeparator) {
      encoded += kEncodedSeparator;
    } else if (c == '%') {
      // Without this, a value typed as "%23" would decode to the separator; it becomes "%2523" and
      // comes back whole.
      encoded += kEncodedPercent;
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string DecodeValue(std::string_view field) {
  std::string decoded;
  decoded.reserve(field.size());
  for (std::string_view::size_type i = 0; i < field.size(); ++i) {
    const std::string_view rest = field.substr(i);
    if (rest.starts_with(kEncodedSeparator)) {
      decoded += kSeparator;
      // The loop's own increment steps past the last character.
      i += kEncodedSeparator.size() - 1;
    } else if (rest.starts_with(kEncodedPercent)) {
      decoded += '%';
      i += kEncodedPercent.size() - 1;
    } else {
      // Any other percent sign stays as it is, so "50%" reads unchanged.
      decoded += field[i];
    }
  }
  return decoded;
}

}  // namespace quaro::param_file
