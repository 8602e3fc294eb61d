#include "util/shell_words.h"

#include <cstdint>

#include "util/utf8.h"

namespace quaro {

namespace {

bool IsPlain(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("@%+=:,./_-").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(std::string_view word) {
  // zsh expands a word that begins with "=" to a command's path.
  bool plain = !word.empty() && word.front() != '=';
  for (unsigned char c : word) plain = plain && IsPlain(c);
  if (plain) return std::string(word);
  std::string quoted;
  bool inQuotes = false;
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t length = Utf8SequenceAt(word, i, code);
    if (length > 0) {
      if (!inQuotes) quoted += '\'';
      inQuotes = true;
      if (word[i] == '\'') {
        quoted += "'\\''";
      } else {
        quoted.append(word.substr(i, length));
      }
      i += length;
      continue;
    }
    // A run of bytes that are not UTF-8; none of them is a line break, which
    // command substitution would drop.
    if (inQuotes) quoted += '\'';
    inQuotes = false;
    quoted += "\"$(printf '";
    for (; i < word.size() && Utf8SequenceAt(word, i, code) == 0; ++i) {
      const auto byte = static_cast<unsigned char>(word[i]);
      quoted += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                 static_cast<char>('0' + (byte & 7))};
    }
    quoted += "')\"";
  }
  if (inQuotes) quoted += '\'';
  return quoted.empty() ? "''" : quoted;
}

std::string ShellLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += ShellWord(word);
  }
  return line;
}

}  // namespace quaro
