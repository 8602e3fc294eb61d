#pragma once

// The class table as a CSV file: UTF-8, fields quoted as RFC 4180 has it
// (where they hold a comma, a quote or a line break), lines ended by
// CR LF, numbers with "." and 15 significant digits whatever the locale.

#include <fstream>
#include <string>

#include "engine/class_table.h"

namespace quaro::engine {

// A field as it stands in a line.
std::string CsvField(std::string_view text);
// A number in its shortest form of at most 15 significant digits.
std::string CsvNumber(double value);

class CsvClassTable final : public ClassTableSink {
 public:
  explicit CsvClassTable(const std::string& path);
  void Add(const ClassTableRow& row) override;
  void Close() override;

 private:
  std::string path_;
  std::ofstream file_;
  std::string line_;
};

}  // namespace quaro::engine
