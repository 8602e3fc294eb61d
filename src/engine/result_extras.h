#pragma once

// The result fields that options add after "Complete" (the no-data area,
// the impervious range) and the class table, made from each unit's extras.

#include <string>
#include <vector>

#include "engine/class_table.h"
#include "engine/unit_extras.h"
#include "engine/unit_results.h"
#include "host/table.h"
#include "params/run_request.h"

namespace quaro::engine {

// Whether the run needs UnitExtras at all.
bool WantsUnitExtras(const RunRequest& request);

// The added fields, in their order: the no-data area, then the range.
std::vector<host::FieldDef> ExtraResultFields(const RunRequest& request);

// A share in percent as the output keeps it: to 2 decimals. A shapefile's
// field rounds it as it is written; an output that keeps numbers whole (a
// GeoPackage) is handed it rounded the same way, so that a unit reads, and
// its legend class is, the same from either.
double PercentAsKept(double percent, bool outputKeepsWholeNumbers);

// Fills the added fields of one unit's row from position `first` on;
// totals: the unit's, nullptr for a unit without areas.
void FillExtraResultFields(const RunRequest& request, const UnitExtra* extra, const UnitResult* totals, int first,
                           bool outputKeepsWholeNumbers, host::Row& row);

// The class table's rows, units in the order given; written where place
// says (its class name length is worked out here).
void WriteClassTable(const RunRequest& request, const UnitExtras& extras, const KeyTexts& unitKeys,
                     ClassTablePlace place);

}  // namespace quaro::engine
