#pragma once

// Comma-separated text as RFC 4180 has it: a field holding a comma, a quote
// or a line break stands in quotes, a quote inside doubled.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quaro {

// A field as it stands in a line: quoted only where it has to be.
std::string CsvField(std::string_view text);
void AppendCsvField(std::string& line, std::string_view text);

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;   // the line it starts on, counted from 1
  bool wellFormed = true;  // false: a quote that never closes, or text after a closing quote
};

// The records of the text, one a line; a line break inside quotes belongs to
// its field. Lines end in LF or CR LF, and a final line break starts no
// record, so an empty line (also one of blanks) is a record of one empty
// field. Blanks (space, tab) before a record's first field and after its
// last are not part of it; the fields keep theirs. Only a field that begins
// with a quote is quoted: a quote further in is taken as it stands. A badly
// formed record ends with its line (or, for a quote that never closes, with
// the text).
std::vector<CsvRecord> ReadCsvRecords(std::string_view text);

}  // namespace quaro
