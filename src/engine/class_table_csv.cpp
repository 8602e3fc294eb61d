#include "engine/class_table_csv.h"

#include <charconv>
#include <filesystem>

#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr const char* kLineEnd = "\r\n";

[[noreturn]] void CannotWrite(const std::string& path) {
  throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error: " + path);
}

}  // namespace

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvNumber(double value) {
  if (value == 0) return "0";  // no "-0"
  char buffer[32];
  // to_chars ignores the locale: "." always.
  const auto [end, failure] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (failure != std::errc()) return "0";
  return std::string(buffer, end);
}

CsvClassTable::CsvClassTable(const std::string& path)
    : path_(path), file_(std::filesystem::path(path), std::ios::binary | std::ios::trunc) {
  if (!file_) CannotWrite(path_);
  for (const char* name : kClassTableHeader) {
    line_ += line_.empty() ? "" : ",";
    line_ += name;
  }
  line_ += kLineEnd;
  file_ << line_;
}

void CsvClassTable::Add(const ClassTableRow& row) {
  line_ = CsvField(row.unit);
  line_ += ',';
  line_ += std::to_string(row.classValue);
  line_ += ',';
  line_ += CsvField(row.className);
  line_ += ',';
  line_ += CsvNumber(row.landArea);
  line_ += ',';
  line_ += CsvNumber(row.imperviousArea);
  line_ += kLineEnd;
  file_ << line_;
}

void CsvClassTable::Close() {
  file_.close();  // a full disk shows only when the buffer goes out
  if (!file_) CannotWrite(path_);
}

std::unique_ptr<ClassTableSink> OpenClassTable(const std::string& /*target*/, const std::string& stagedPath) {
  return std::make_unique<CsvClassTable>(stagedPath);
}

}  // namespace quaro::engine
