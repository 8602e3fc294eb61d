#include "engine/unit_extras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/area_table.h"
#include "engine/cls_is_table_functions.h"
#include "engine/cls_population_density.h"
#include "engine/coefficient_lookup.h"

namespace quaro::engine {

namespace {

// The class value of a land-area field ("area-" and the value).
std::optional<std::int64_t> LandFieldClass(const std::string& name) {
  const std::size_t prefix = std::strlen(kAreaFieldPrefix);
  if (name.compare(0, prefix, kAreaFieldPrefix) != 0) return std::nullopt;
  std::int64_t value = 0;
  const char* end = name.data() + name.size();
  const auto [stop, failure] = std::from_chars(name.data() + prefix, end, value);
  if (failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

double NumberOrZero(const host::Value& value) {
  if (host::IsNull(value)) return 0;
  const double number = host::ValueToDouble(value);
  return std::isnan(number) ? 0 : number;
}

struct ClassFields {
  std::int64_t classValue = 0;
  int land = -1;
  int impervious = -1;  // -1: the table has none
  double low = 0;       // percent
  double high = 0;
};

}  // namespace

UnitExtra& UnitExtras::Entry(std::string key) {
  entries_.emplace_back(std::move(key), UnitExtra{});
  return entries_.back().second;
}

namespace {

// The class fields of an area table, in its order, with each class's Low
// and High coefficient.
std::vector<ClassFields> ClassFieldsOf(const host::ITable& areaTable, const LandClasses& classes) {
  std::vector<ClassFields> fields;
  for (int f = 2; f < areaTable.FieldCount(); ++f) {
    const std::optional<std::int64_t> value = LandFieldClass(areaTable.Field(f).name);
    if (!value) continue;
    ClassFields entry;
    entry.classValue = *value;
    entry.land = f;
    entry.impervious = areaTable.FindField(kISAreaFieldPrefix + std::to_string(*value));
    if (const LandClass* landClass = classes.Find(*value)) {
      entry.low = landClass->low.value_or(0);
      entry.high = landClass->high.value_or(0);
    }
    fields.push_back(entry);
  }
  return fields;
}

// Calls visit(key, valueAt) for every row; valueAt(field) reads 0 for null.
template <class Visit>
void ForEachAreaRow(host::ITable& areaTable, Visit&& visit) {
  if (const auto* table = dynamic_cast<const AreaTable*>(&areaTable)) {
    table->ForEachRow([&](std::string_view key, const std::vector<double>& values) {
      visit(key, [&](int f) { return std::isnan(values[f]) ? 0.0 : values[f]; });
    });
    return;
  }
  for (auto cursor = areaTable.Search(); const host::Row* row = cursor->Next();) {
    const std::string key = host::ValueToText(row->Get(1));
    visit(std::string_view(key), [&](int f) { return NumberOrZero(row->Get(f)); });
  }
}

// Each unit's Low and High impervious area from its density pieces: per
// class summed over the pieces in table order, as the pieces' impervious
// areas are summed back, then over the classes in field order, as the
// estimate is.
std::unordered_map<std::string, std::pair<double, double>> RangeOfPieces(host::ITable& pieces,
                                                                         const LandClasses& classes) {
  const std::vector<ClassFields> fields = ClassFieldsOf(pieces, classes);
  // Per unit, per class field (its index in `fields`): the two sums.
  std::unordered_map<std::string, std::vector<std::pair<double, double>>> sums;
  ForEachAreaRow(pieces, [&](std::string_view key, auto&& valueAt) {
    // Only a piece's key, "unit#digit", belongs to a unit.
    if (key.size() < 2 || key[key.size() - 2] != '#') return;
    auto& unit = sums[std::string(key.substr(0, key.size() - 2))];
    if (unit.empty()) unit.assign(fields.size(), {0.0, 0.0});
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const double land = valueAt(fields[i].land);
      if (land == 0) continue;
      unit[i].first += ImperviousArea(land, fields[i].low);
      unit[i].second += ImperviousArea(land, fields[i].high);
    }
  });
  std::unordered_map<std::string, std::pair<double, double>> range;
  for (const auto& [key, byClass] : sums) {
    std::pair<double, double>& unit = range[key];
    for (const auto& [low, high] : byClass) {
      unit.first += low;
      unit.second += high;
    }
  }
  return range;
}

}  // namespace

void UnitExtras::AddAreas(host::ITable& areaTable, const LandClasses& classes, bool keepClasses,
                          host::ITable* densityPieces) {
  const std::vector<ClassFields> fields = ClassFieldsOf(areaTable, classes);
  std::unordered_map<std::string, std::pair<double, double>> pieceRange;
  if (densityPieces) pieceRange = RangeOfPieces(*densityPieces, classes);
  ForEachAreaRow(areaTable, [&](std::string_view key, auto&& valueAt) {
    UnitExtra& unit = Entry(std::string(key));
    unit.classStart = static_cast<std::uint32_t>(classes_.size());
    for (const ClassFields& field : fields) {
      const double land = valueAt(field.land);
      if (land == 0) continue;
      // The impervious areas of the estimate are made the same way.
      unit.low += ImperviousArea(land, field.low);
      unit.high += ImperviousArea(land, field.high);
      if (keepClasses) {
        classes_.push_back({field.classValue, land, field.impervious < 0 ? 0 : valueAt(field.impervious)});
        ++unit.classCount;
      }
    }
    if (densityPieces) {
      auto found = pieceRange.find(std::string(key));
      unit.low = found == pieceRange.end() ? 0 : found->second.first;
      unit.high = found == pieceRange.end() ? 0 : found->second.second;
    }
  });
}

namespace {

std::string UnitKey(const std::string& key, bool densityPieces) {
  return densityPieces ? UnitKeyOfFragment(key) : key;
}

}  // namespace

void UnitExtras::AddNoData(const std::string& key, double area, bool densityPieces) {
  // Not a unit with areas: classStart beyond every class marks it.
  UnitExtra& unit = Entry(UnitKey(key, densityPieces));
  unit.noData = area;
  unit.classStart = UINT32_MAX;
}

void UnitExtras::AddMeasured(const std::string& key, double area,
                             const std::vector<std::pair<std::int64_t, double>>& byClass, bool densityPieces) {
  std::string unitKey = UnitKey(key, densityPieces);
  for (const auto& [classValue, part] : byClass) classMeasured_[{unitKey, classValue}] += part;
  UnitExtra& unit = Entry(std::move(unitKey));
  unit.measured = area;
  unit.classStart = UINT32_MAX;
}

double UnitExtras::MeasuredIn(std::string_view key, std::int64_t classValue) const {
  auto found = classMeasured_.find({std::string(key), classValue});
  return found == classMeasured_.end() ? 0.0 : found->second;
}

void UnitExtras::Seal() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, UnitExtra>> kept;
  kept.reserve(entries_.size());
  for (auto& entry : entries_) {
    const bool areas = entry.second.classStart != UINT32_MAX;
    if (kept.empty() || kept.back().first != entry.first) {
      if (!areas) entry.second.classStart = 0;
      kept.push_back(std::move(entry));
      continue;
    }
    UnitExtra& merged = kept.back().second;
    if (areas) {
      // Of area rows with the same key the last counts, as for the totals.
      const double noData = merged.noData, measured = merged.measured;
      merged = entry.second;
      merged.noData = noData;
      merged.measured = measured;
    } else {
      merged.noData += entry.second.noData;
      merged.measured += entry.second.measured;
    }
  }
  entries_ = std::move(kept);
}

const UnitExtra* UnitExtras::Find(std::string_view key) const {
  auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                [](const auto& entry, std::string_view text) { return entry.first < text; });
  return found != entries_.end() && found->first == key ? &found->second : nullptr;
}

}  // namespace quaro::engine
