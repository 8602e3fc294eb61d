#pragma once

// UTF-8 as the product checks it: text from outside (file names, coefficient
// files, command lines) may come in another encoding.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quaro {

// The length of the UTF-8 sequence at text[i] and its code point in
// `code`; 0 when no valid sequence starts there (overlong forms, surrogates
// and values past U+10FFFF are not UTF-8).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& code);

bool IsValidUtf8(std::string_view text);

}  // namespace quaro
