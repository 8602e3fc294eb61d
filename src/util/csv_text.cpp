#include "util/csv_text.h"

namespace quaro {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }

  CsvRecord Next() {
    CsvRecord record;
    record.line = line_;
    while (!AtEnd() && IsBlank(text_[at_])) ++at_;
    while (true) {
      const bool closed = AtEnd() || text_[at_] != '"' ? Unquoted(record) : Quoted(record);
      if (!closed) {
        record.wellFormed = false;
        SkipLine();
        return record;
      }
      if (AtEnd()) return record;
      const char end = text_[at_++];
      if (end == '\n') {
        ++line_;
        return record;
      }
      // A comma: another field follows, if only an empty one.
    }
  }

 private:
  // Up to the next comma or line end; a CR before LF and blanks before the
  // record's end are no part of it.
  bool Unquoted(CsvRecord& record) {
    const std::size_t start = at_;
    while (!AtEnd() && text_[at_] != ',' && text_[at_] != '\n') ++at_;
    std::string_view field = text_.substr(start, at_ - start);
    if (AtEnd() || text_[at_] == '\n') {
      while (!field.empty() && (IsBlank(field.back()) || field.back() == '\r')) field.remove_suffix(1);
    }
    record.fields.emplace_back(field);
    return true;
  }

  // From the opening quote to the closing one, which must be followed by a
  // comma or the record's end (blanks and a CR allowed before a line end).
  bool Quoted(CsvRecord& record) {
    std::string field;
    ++at_;
    while (true) {
      if (AtEnd()) {
        record.fields.push_back(std::move(field));
        return false;
      }
      const char c = text_[at_++];
      if (c == '"') {
        if (AtEnd() || text_[at_] != '"') break;
        ++at_;
      } else if (c == '\n') {
        ++line_;
      }
      field += c;
    }
    record.fields.push_back(std::move(field));
    std::size_t after = at_;
    while (after < text_.size() && (IsBlank(text_[after]) || text_[after] == '\r')) ++after;
    if (after >= text_.size() || text_[after] == '\n') {
      at_ = after;
      return true;
    }
    return text_[at_] == ',';
  }

  void SkipLine() {
    while (!AtEnd() && text_[at_] != '\n') ++at_;
    if (!AtEnd()) {
      ++at_;
      ++line_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

void AppendCsvField(std::string& line, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

std::string CsvField(std::string_view text) {
  std::string field;
  AppendCsvField(field, text);
  return field;
}

std::vector<CsvRecord> ReadCsvRecords(std::string_view text) {
  std::vector<CsvRecord> records;
  RecordReader reader(text);
  while (!reader.AtEnd()) records.push_back(reader.Next());
  return records;
}

}  // namespace quaro
