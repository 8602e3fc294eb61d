#pragma once

// The two attribute tables that carry land-cover areas from the
// tabulation to the output layer: the empty area table (a land-area and an
// impervious-area field per class of a tabulation) and the summary that
// folds density fragments back into one row per analysis unit.

#include <string>
#include <vector>

#include "host/application.h"
#include "host/table.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro::engine {

inline constexpr const char* kTableFunctionsModule = "clsISTableFunction";
inline constexpr const char* kAreaFieldPrefix = "area-";
inline constexpr const char* kISAreaFieldPrefix = "ISarea-";

class clsISTableFunctions {
 public:
  clsISTableFunctions(host::IApplication& application, ui::Prompts& prompts)
      : application_(application), prompts_(prompts) {}

  // An empty table "OID", the grouping field (text 18), then "area-" and
  // "ISarea-" pairs for the class fields (index 2 on) of tTable.
  host::TablePtr createDBF(const std::string& strName, const std::string& pFieldName, int pFieldCount,
                           const host::ITable& tTable, const std::string& pWKSP);

  // One row per unit (the grouping value without its "#" and density
  // digit), in order of first occurrence, each area field summed.
  host::TablePtr SumTable(host::ITable& pTable, const std::string& TableName, const std::string& FieldName,
                          const std::string& OldFldName, const std::string& pWKSP);

 private:
  host::TablePtr CopyTableFormat(const host::ITable& source, const std::string& name, const std::string& keyName,
                                 const std::string& pWKSP);
  // True when an entry from index 1 on equals text.
  bool bCheck(const std::string& text, const std::vector<std::string>& list);

  host::IApplication& application_;
  ui::Prompts& prompts_;
};

}  // namespace quaro::engine
