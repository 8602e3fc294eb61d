#pragma once

// The class table: one row per unit and land-cover class with cells in
// it. The run hands each row to a sink, so that another kind of target (a
// table in a database) can stand beside the CSV file without the run
// changing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/table.h"
#include "host/workspace.h"

namespace quaro::engine {

inline constexpr const char* kClassTableHeader[] = {"unit", "class_value", "class_name", "land_area",
                                                    "impervious_area"};

struct ClassTableRow {
  std::string_view unit;
  std::int64_t classValue = 0;
  std::string_view className;
  double landArea = 0;        // in the run's units
  double imperviousArea = 0;
  double measuredArea = 0;    // by the impervious grid, when the run measures
};

// The column that a run measuring an impervious grid adds after the header's.
inline constexpr const char* kMeasuredColumn = "measured_impervious_area";

class ClassTableSink {
 public:
  virtual ~ClassTableSink() = default;
  virtual void Add(const ClassTableRow& row) = 0;
  // Rows in their order; a sink that can make its lines on several threads
  // takes them a block at a time.
  virtual void AddRows(const std::vector<ClassTableRow>& rows) {
    for (const ClassTableRow& row : rows) Add(row);
  }
  // Everything written; raises quaro::Error when the target could not take it.
  virtual void Close() = 0;
};

// Where a sink writes: a CSV file's staged place, or the GeoPackage
// opened for the run, with the columns the table's types come from.
struct ClassTablePlace {
  std::string stagedPath;                       // for "PATH.csv"
  host::IOutputContainer* container = nullptr;  // for "PATH.gpkg:TABLE"
  host::FieldDef unitField;                     // the output's key field
  int classNameLength = 0;                      // of the longest class name
  bool measured = false;                        // kMeasuredColumn added
};

// The sink for a target as the user names it ("PATH.csv" or
// "PATH.gpkg:TABLE"); raises quaro::Error when it can't be opened.
std::unique_ptr<ClassTableSink> OpenClassTable(const std::string& target, const ClassTablePlace& place);

}  // namespace quaro::engine
