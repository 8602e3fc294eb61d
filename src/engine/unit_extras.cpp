#include "engine/unit_extras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/area_table.h"
#include "engine/cls_is_table_functions.h"
#include "engine/cls_population_density.h"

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

void UnitExtras::AddAreas(host::ITable& areaTable, const LandClasses& classes, bool keepClasses) {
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
  auto add = [&](std::string key, auto&& valueAt) {
    UnitExtra& unit = Entry(std::move(key));
    unit.classStart = static_cast<std::uint32_t>(classes_.size());
    for (const ClassFields& field : fields) {
      const double land = valueAt(field.land);
      if (land == 0) continue;
      unit.low += land * field.low / 100;
      unit.high += land * field.high / 100;
      if (keepClasses) {
        classes_.push_back({field.classValue, land, field.impervious < 0 ? 0 : valueAt(field.impervious)});
        ++unit.classCount;
      }
    }
  };
  if (const auto* table = dynamic_cast<const AreaTable*>(&areaTable)) {
    table->ForEachRow([&](std::string_view key, const std::vector<double>& values) {
      add(std::string(key), [&](int f) { return std::isnan(values[f]) ? 0.0 : values[f]; });
    });
    return;
  }
  for (auto cursor = areaTable.Search(); const host::Row* row = cursor->Next();) {
    add(host::ValueToText(row->Get(1)), [&](int f) { return NumberOrZero(row->Get(f)); });
  }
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
