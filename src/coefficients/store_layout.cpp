/*
 * Walks the serialization once, cutting it into tags and texts and writing each on its own line;
 * the indent string carries the current depth from one token to the next.
 */
#include "coefficients/store_layout.h"

namespace quaro::coefficients {

std::string LayOutStore(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  std::string indent;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t end;  // one past the token's last character
    bool closing = false;
    bool text = false;
    if (s[p] == '<') {
      closing = p + 1 < s.size() && s[p + 1] == '/';
      if (!closing) indent += "  ";
      std::size_t gt = s.find('>', p);
      end = gt == std::string_view::npos ? s.size() : gt + 1;
    } else {
      text = true;
      indent += "  ";
      std::size_t lt = s.find('<', p + 1);
      end = lt == std::string_view::npos ? s.size() : lt;
    }
    out += indent;
    out.append(s.substr(p, end - p));
    out += "\r\n";
    // An opening tag leaves its indent for its children. For an element holding one text, the
    // opening tag gets two spaces, the text four and the closing tag two, and the indent ends
    // empty.
    if ((closing || text) && indent.size() >= 2) indent.resize(indent.size() - 2);
    p = end;
  }
  return out;
}

}  // namespace quaro::coefficients
