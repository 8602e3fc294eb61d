#pragma once

// Command lines that a POSIX shell (sh, dash, bash, zsh) reads back into
// the very same words, byte for byte, while the line itself stays UTF-8
// text that can sit in a JSON file.

#include <string>
#include <string_view>
#include <vector>

namespace quaro {

// The word bare when no shell gives any of its characters a meaning, else
// in single quotes (a quote inside as '\''); the bytes of it that are not
// UTF-8 come from printf in octal: /x/caf\xe9 -> '/x/caf'"$(printf '\351')".
std::string ShellWord(std::string_view word);

// The words, each as ShellWord, joined by blanks.
std::string ShellLine(const std::vector<std::string>& words);

}  // namespace quaro
