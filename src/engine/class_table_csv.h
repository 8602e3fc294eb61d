#pragma once

// The class table as a CSV file: UTF-8, fields quoted as RFC 4180 has it
// (where they hold a comma, a quote or a line break), lines ended by
// CR LF, numbers with "." and 15 significant digits whatever the locale.

#include <fstream>
#include <string>

#include "engine/class_table.h"
#include "util/csv_text.h"

namespace quaro::engine {

using quaro::AppendCsvField;
using quaro::CsvField;
// A number in its shortest form of at most 15 significant digits.
std::string CsvNumber(double value);
void AppendCsvNumber(std::string& line, double value);

class CsvClassTable final : public ClassTableSink {
 public:
  // measured: with kMeasuredColumn.
  explicit CsvClassTable(const std::string& path, bool measured = false);
  void Add(const ClassTableRow& row) override;
  void AddRows(const std::vector<ClassTableRow>& rows) override;
  void Close() override;

 private:
  bool measured_ = false;
  static constexpr std::size_t kFlushSize = 1 << 20;
  void Flush();
  void AppendRow(std::string& lines, const ClassTableRow& row) const;

  std::string path_;
  std::ofstream file_;
  std::string buffer_;  // lines not yet handed to the file
};

}  // namespace quaro::engine
