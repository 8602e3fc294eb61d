#pragma once

// File names in text that must be UTF-8 (JSON): a name in another encoding
// (an older Latin-1 folder) can't go in as it is, and replacing its bytes
// would name another file. It goes in as a file: URI instead, whose %-escapes
// give back its bytes.

#include <optional>
#include <string>
#include <string_view>

namespace quaro {

// "file://" and the absolute path, every byte other than A-Z a-z 0-9 - . _ ~
// and "/" written as %XX: /data/caf\xe9.shp -> file:///data/caf%E9.shp.
std::string FileUri(const std::string& path);

// The path as it is when it is UTF-8, else its FileUri. A path that begins
// with "file:" is written as a URI too, so that a reader never takes one for
// the other.
std::string FileNameText(const std::string& path);

// The path that a file: URI names ("file:///p" or "file://localhost/p"),
// its %-escapes decoded; nothing for a text that is no such URI.
std::optional<std::string> PathOfFileUri(std::string_view text);

// The path that a text written by FileNameText names.
std::string PathOfFileNameText(const std::string& text);

}  // namespace quaro
