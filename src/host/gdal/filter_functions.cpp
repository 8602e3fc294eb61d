#include "host/gdal/filter_functions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace quaro::host::gdal {
namespace {

// Words OGR SQL lets an opening parenthesis follow in an expression: its
// functions, its column summaries (which it refuses in a filter itself,
// saying why), its operators and the types CAST takes with a width.
constexpr std::array<std::string_view, 22> kOgrSqlWords = {
    "CAST", "SUBSTR", "CONCAT", "HSTORE_GET_VALUE", "AVG", "MIN", "MAX", "COUNT", "SUM", "IN", "NOT", "AND", "OR",
    "LIKE", "ILIKE", "BETWEEN", "IS", "ESCAPE", "NULL", "CHARACTER", "NUMERIC", "GEOMETRY"};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsWordPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsOgrSqlWord(std::string word) {
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  return std::find(kOgrSqlWords.begin(), kOgrSqlWords.end(), word) != kOgrSqlWords.end();
}

// Past a quoted run that starts at `at`; a doubled quote stays inside.
std::size_t PastQuoted(const std::string& text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != quote) continue;
    if (i + 1 < text.size() && text[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return text.size();
}

}  // namespace

std::optional<std::string> ForeignFunctionIn(const std::string& filter) {
  for (std::size_t i = 0; i < filter.size();) {
    const char c = filter[i];
    if (c == '\'' || c == '"') {
      i = PastQuoted(filter, i);
      continue;
    }
    // A number's exponent or a word inside another word is no call.
    if (!IsWordStart(c) || (i > 0 && (IsWordPart(filter[i - 1]) || filter[i - 1] == '.'))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < filter.size() && IsWordPart(filter[end])) ++end;
    std::size_t next = end;
    while (next < filter.size() && std::isspace(static_cast<unsigned char>(filter[next]))) ++next;
    const std::string word = filter.substr(i, end - i);
    if (next < filter.size() && filter[next] == '(' && !IsOgrSqlWord(word)) return word;
    i = end;
  }
  return std::nullopt;
}

}  // namespace quaro::host::gdal
