#include "engine/class_table_csv.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <thread>
#include <vector>

#include "util/error.h"

namespace quaro::engine {

namespace {

constexpr const char* kLineEnd = "\r\n";

[[noreturn]] void CannotWrite(const std::string& path) {
  throw Error(errc::kPathFileAccess, kErrorSource, "Path/File access error: " + path);
}

}  // namespace

void AppendCsvNumber(std::string& line, double value) {
  if (value == 0) {  // no "-0"
    line += '0';
    return;
  }
  char buffer[32];
  // to_chars ignores the locale: "." always. The shortest form that reads
  // back the same is kept where it has at most 15 digits (the run's areas,
  // of 6 decimals, nearly always); else the value is rounded to 15.
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  int digits = 0;
  for (const char* c = buffer; c < result.ptr && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
  if (result.ec == std::errc() && digits > 15) {
    // Leading zeros of "0.000123" are no significant digits; then the
    // shortest form may still fit.
    int leading = 0;
    for (const char* c = buffer; c < result.ptr && (*c == '0' || *c == '.' || *c == '-'); ++c) leading += *c == '0';
    if (digits - leading > 15) {
      result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    }
  }
  if (result.ec != std::errc()) {
    line += '0';
    return;
  }
  line.append(buffer, result.ptr);
}

std::string CsvNumber(double value) {
  std::string number;
  AppendCsvNumber(number, value);
  return number;
}

CsvClassTable::CsvClassTable(const std::string& path, bool measured)
    : measured_(measured), path_(path), file_(std::filesystem::path(path), std::ios::binary | std::ios::trunc) {
  if (!file_) CannotWrite(path_);
  for (const char* name : kClassTableHeader) {
    buffer_ += buffer_.empty() ? "" : ",";
    buffer_ += name;
  }
  if (measured_) buffer_ += std::string(",") + kMeasuredColumn;
  buffer_ += kLineEnd;
}

void CsvClassTable::AppendRow(std::string& lines, const ClassTableRow& row) const {
  AppendCsvField(lines, row.unit);
  lines += ',';
  char value[24];
  const auto [end, failure] = std::to_chars(value, value + sizeof value, row.classValue);
  lines.append(value, failure == std::errc() ? end : value);
  lines += ',';
  AppendCsvField(lines, row.className);
  lines += ',';
  AppendCsvNumber(lines, row.landArea);
  lines += ',';
  AppendCsvNumber(lines, row.imperviousArea);
  if (measured_) {
    lines += ',';
    AppendCsvNumber(lines, row.measuredArea);
  }
  lines += kLineEnd;
}

void CsvClassTable::Add(const ClassTableRow& row) {
  AppendRow(buffer_, row);
  if (buffer_.size() >= kFlushSize) Flush();
}

void CsvClassTable::AddRows(const std::vector<ClassTableRow>& rows) {
  // Turning numbers into text is most of the table's time: pieces of the
  // block are made on their own threads and joined in order.
  constexpr std::size_t kRowsAThread = 4096;
  const std::size_t pieces = std::min<std::size_t>((rows.size() + kRowsAThread - 1) / kRowsAThread,
                                                   std::max(1u, std::thread::hardware_concurrency()));
  if (pieces <= 1) {
    for (const ClassTableRow& row : rows) Add(row);
    return;
  }
  std::vector<std::string> lines(pieces);
  {
    std::vector<std::jthread> threads;
    threads.reserve(pieces);
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      threads.emplace_back([&, piece] {
        const std::size_t begin = rows.size() * piece / pieces;
        const std::size_t end = rows.size() * (piece + 1) / pieces;
        lines[piece].reserve((end - begin) * 48);
        for (std::size_t i = begin; i < end; ++i) AppendRow(lines[piece], rows[i]);
      });
    }
  }
  for (const std::string& piece : lines) {
    buffer_ += piece;
    if (buffer_.size() >= kFlushSize) Flush();
  }
}

void CsvClassTable::Flush() {
  file_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void CsvClassTable::Close() {
  Flush();
  file_.close();  // a full disk shows only when the buffer goes out
  if (!file_) CannotWrite(path_);
}

}  // namespace quaro::engine
