/*
 * Declares and fills the result fields that options add, and writes the class table.
 * ExtraResultFields sets the order of the fields and FillExtraResultFields writes values by
 * position alone, so both must test the same options in the same order: no-data area, range,
 * measured impervious area. WriteClassTable works apart from the row, from the same extras.
 */
#include "engine/result_extras.h"

#include <string_view>
#include <utility>

#include "engine/class_table_stream.h"
#include "engine/result_legend.h"
#include "util/number_text.h"

namespace quaro::engine {

namespace {

host::FieldDef NumberField(const char* name, const char* alias, int precision, int scale) {
  host::FieldDef field;
  field.name = name;
  field.alias = alias;
  field.type = host::FieldType::Double;
  field.precision = precision;
  field.scale = scale;
  return field;
}

}  // namespace

bool WantsUnitExtras(const RunRequest& request) {
  // A class table adds no field to the result but is made from the extras too, so it counts here.
  return request.noDataArea || request.isRange || !request.classTable.empty() || !request.impervious.empty();
}

std::vector<host::FieldDef> ExtraResultFields(const RunRequest& request) {
  const bool feet = request.units == GridUnit::Feet;
  std::vector<host::FieldDef> fields;
  if (request.noDataArea) {
    // Feet or hectares change only the names: an option adds the same number of fields either way,
    // so the positions in FillExtraResultFields don't depend on the unit.
    fields.push_back(feet ? NumberField("NDAcres", "NoDataAcres", 18, 6) : NumberField("NDHects", "NoDataHectares", 18, 6));
  }
  if (request.isRange) {
    fields.push_back(feet ? NumberField("ISLoAcr", "ISLowAcres", 18, 6) : NumberField("ISLoHec", "ISLowHectares", 18, 6));
    fields.push_back(feet ? NumberField("ISHiAcr", "ISHighAcres", 18, 6)
                          : NumberField("ISHiHec", "ISHighHectares", 18, 6));
    fields.push_back(NumberField("pctISLo", "pctISLow", 10, kPercentDecimals));
    fields.push_back(NumberField("pctISHi", "pctISHigh", 10, kPercentDecimals));
  }
  if (!request.impervious.empty()) {
    fields.push_back(feet ? NumberField("MeasISAcr", "MeasuredISAcres", 18, 6)
                          : NumberField("MeasISHec", "MeasuredISHectares", 18, 6));
    fields.push_back(NumberField("pctMeas", "pctMeasured", 10, kPercentDecimals));
  }
  return fields;
}

double PercentAsKept(double percent, bool outputKeepsWholeNumbers) {
  // With whole numbers kept, 33.3333 becomes 33.33; otherwise the share passes unrounded.
  return outputKeepsWholeNumbers ? RoundAsFixedText(percent, kPercentDecimals) : percent;
}

void FillExtraResultFields(const RunRequest& request, const UnitExtra* extra, const UnitResult* totals, int first,
                           bool outputKeepsWholeNumbers, host::Row& row) {
  // Reads totals without a test, so it may be called only after the null checks below. A total of
  // 0 gives 0 instead of a division by zero; a part of 5 in a total of 20 gives 25.
  auto percent = [&](double part) {
    return totals->total == 0 ? 0.0 : PercentAsKept(part / totals->total * 100, outputKeepsWholeNumbers);
  };
  // With all three options on, the no-data area lands at first, the range at first + 1 to first +
  // 4 and the measure at first + 5 and first + 6.
  int position = first;
  // This needs no totals, so a unit without areas still gets a number here, 0 when it has no
  // extras.
  if (request.noDataArea) row.Set(position++, extra ? extra->noData : 0.0);
  // No areas: the range and the measure stay empty as the totals do.
  if (request.isRange) {
    // Leaving the whole function loses nothing, since the measured fields below need totals as
    // well.
    if (!totals) return;
    const double low = extra ? extra->low : 0;
    const double high = extra ? extra->high : 0;
    row.Set(position++, low);
    row.Set(position++, high);
    // As "pctIS": 0 for a unit without land.
    row.Set(position++, percent(low));
    row.Set(position++, percent(high));
  }
  if (!request.impervious.empty()) {
    if (!totals) return;
    const double measured = extra ? extra->measured : 0;
    row.Set(position++, measured);
    row.Set(position++, percent(measured));
  }
}

void WriteClassTable(const RunRequest& request, const UnitExtras& extras, const KeyTexts& unitKeys,
                     ClassTablePlace place) {
  ClassTableStream stream(request, extras, std::move(place), false);
  // An empty key is a feature without one: no unit, no rows.
  for (std::string_view key : unitKeys)
    if (!key.empty()) stream.Add(key);
  // Comes after the last Add, and also when no key was added.
  stream.Finish();
}

}  // namespace quaro::engine
