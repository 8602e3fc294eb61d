/*
 * Lays out and fills the in-memory tables that hold areas per class. createDBF derives an empty
 * table from the class fields of a tabulation; SumTable reads a filled table of that shape, adds
 * up the fragments of each unit and writes the totals into a table laid out by CopyTableFormat.
 * Areas are matched by position, not by name: index 0 is the object id, 1 the key and 2 onward the
 * areas, so source and result must keep the same field order. A null table pointer tells the
 * caller that no table was made.
 */
#include "engine/cls_is_table_functions.h"

#include <filesystem>
#include <unordered_map>

#include "engine/area_table.h"
#include "engine/bas_util.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"

namespace quaro::engine {

namespace {

// The class code of a tabulated field name: the part after its first "_".
std::string ClassCodeOf(const std::string& name) {
  auto first = name.find('_');
  if (first == std::string::npos) {
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  }
  // A second "_" ends the code. In "VALUE_21_1" the marks stand at 5 and 8, so the length is 8 - 5
  // - 1 = 2 and the code is "21"; "VALUE_21" has no second mark and gives the rest of the name,
  // "21" too.
  auto second = name.find('_', first + 1);
  return name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

host::FieldDef AreaField(const std::string& name) {
  return CreateFields(name, name, host::FieldType::Double, 18, 18, 6);
}

}  // namespace

host::TablePtr clsISTableFunctions::createDBF(const std::string& strName, const std::string& pFieldName,
                                              int pFieldCount, const host::ITable& tTable,
                                              const std::string& pWKSP) {
  return Reporting({"createDBF", kTableFunctionsModule}, host::TablePtr(), [&]() -> host::TablePtr {
    // Both lists grow together, so one index finds the two names of a class.
    std::vector<std::string> areaNames;
    std::vector<std::string> isAreaNames;
    for (int i = 2; i < tTable.FieldCount(); ++i) {
      std::string code = ClassCodeOf(tTable.Field(i).name);
      areaNames.push_back(kAreaFieldPrefix + code);
      isAreaNames.push_back(kISAreaFieldPrefix + code);
    }
    const std::string folder = TempFolder(pWKSP);
    // The folder must exist although the rows are kept in memory. A missing one is told to the
    // user and ends in a null table, not in an error.
    if (!std::filesystem::is_directory(folder)) {
      prompts_.Message("Folder does not exist: \r" + folder, 0);
      return nullptr;
    }
    std::vector<host::FieldDef> fields(static_cast<std::size_t>(pFieldCount));
    std::size_t nextPair = 0;
    // With six fields and classes 21 and 22 the order is OID, the grouping field, area-21,
    // ISarea-21, area-22, ISarea-22. A smaller count leaves the last classes out.
    for (int i = 0; i < pFieldCount; ++i) {
      host::FieldDef& field = fields[static_cast<std::size_t>(i)];
      if (i == 0) {
        field = CreateFields("OID", "OID", host::FieldType::ObjectId, 4, 0, 0);
      } else if (i == 1) {
        field = CreateFields(pFieldName, pFieldName, host::FieldType::Text, 18, 0, 0);
      } else if (i % 2 == 0) {
        // This check covers the odd slot that follows as well, because nextPair has not moved by
        // then.
        if (nextPair >= areaNames.size()) throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
        field = AreaField(areaNames[nextPair]);
      } else {
        // The index advances only here, after both fields of a class have taken their names.
        field = AreaField(isAreaNames[nextPair++]);
      }
    }
    // Held in memory; "temp" sees it only when the run keeps its tables.
    return std::make_shared<AreaTable>(strName, folder, std::move(fields));
  });
}

host::TablePtr clsISTableFunctions::SumTable(host::ITable& pTable, const std::string& TableName,
                                             const std::string& FieldName, const std::string& OldFldName,
                                             const std::string& pWKSP) {
  return Reporting({"SumTable", kTableFunctionsModule}, host::TablePtr(), [&]() -> host::TablePtr {
    const int keyField = pTable.FindField(FieldName);
    if (keyField < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "Field not found: " + FieldName);
    const int fieldCount = pTable.FieldCount();

    // One grouping pass: units in order of first occurrence, sums by field.
    std::vector<std::string> units;
    // Runs parallel to units. Each entry is as wide as the table, so a field's index addresses its
    // sum directly; slots 0 and 1 stay unused.
    std::vector<std::vector<double>> sums;
    std::unordered_map<std::string, std::size_t> unitIndex;
    auto cursor = pTable.Search();
    while (const host::Row* row = cursor->Next()) {
      std::string value = host::ValueToText(row->Get(keyField));
      // A shorter text has no room for "#" and a digit, and size() - 2 below would wrap around.
      if (value.size() < 2) {
        throw Error(errc::kInvalidProcedureCall, kErrorSource, "Invalid procedure call or argument");
      }
      // A fragment belongs to its unit only through the "#" before its digit.
      if (value[value.size() - 2] != '#') continue;
      // "12#3" and "12#1" both give unit "12". A key without the mark was skipped above, so its
      // areas enter no sum.
      std::string unit = value.substr(0, value.size() - 2);
      // For a known unit emplace leaves the stored index alone; for a new one units.size() is the
      // place it is about to take in both lists.
      auto [found, inserted] = unitIndex.emplace(unit, units.size());
      if (inserted) {
        units.push_back(unit);
        sums.emplace_back(static_cast<std::size_t>(fieldCount), 0.0);
      }
      std::vector<double>& total = sums[found->second];
      // A scenario's target fields hold nothing for the pieces it missed: no area.
      for (int j = 2; j < fieldCount; ++j) {
        const host::Value& area = row->Get(j);
        if (!host::IsNull(area)) total[static_cast<std::size_t>(j)] += host::ValueToDouble(area);
      }
    }
    cursor.reset();

    host::TablePtr result = CopyTableFormat(pTable, TableName, OldFldName, pWKSP);
    if (!result) return nullptr;
    auto insert = result->Insert(true);
    // One buffer serves every row. Each pass overwrites all fields from 1 on, so nothing of the
    // previous unit is carried over.
    host::Row buffer = result->CreateRowBuffer();
    for (std::size_t u = 0; u < units.size(); ++u) {
      buffer.Set(1, units[u]);
      for (int j = 2; j < fieldCount; ++j) buffer.Set(j, sums[u][static_cast<std::size_t>(j)]);
      insert->Insert(buffer);
    }
    insert->Flush();
    return result;
  });
}

host::TablePtr clsISTableFunctions::CopyTableFormat(const host::ITable& source, const std::string& name,
                                                    const std::string& keyName, const std::string& pWKSP) {
  return Reporting({"CopyTableFormat", kTableFunctionsModule}, host::TablePtr(), [&]() -> host::TablePtr {
    const int count = source.FieldCount();
    std::vector<host::FieldDef> fields;
    fields.push_back(source.Field(0));
    const host::FieldDef& key = source.Field(1);
    // Only the name of the key changes; its type and sizes come from the source. The other fields
    // are copied in place, which lets SumTable write its totals by source index.
    fields.push_back(CreateFields(keyName, keyName, key.type, key.length, key.precision, key.scale));
    for (int i = 2; i < count; ++i) fields.push_back(source.Field(i));
    return std::make_shared<AreaTable>(name, TempFolder(pWKSP), std::move(fields));
  });
}

bool clsISTableFunctions::bCheck(const std::string& text, const std::vector<std::string>& list) {
  return Reporting({"bCheck", kTableFunctionsModule}, false, [&] {
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (list[i] == text) return true;
    }
    return false;
  });
}

}  // namespace quaro::engine
