/*
 * Picks the class table's sink from the form of the target: a table in the run's open GeoPackage
 * when the target parses as one, otherwise a CSV file at the staged path.
 */
#include "engine/class_table.h"

#include "engine/class_table_csv.h"
#include "engine/class_table_geopackage.h"
#include "engine/class_table_target.h"
#include "util/error.h"

namespace quaro::engine {

std::unique_ptr<ClassTableSink> OpenClassTable(const std::string& target, const ClassTablePlace& place) {
  const ClassTableTarget parsed = ParseClassTableTarget(target);
  if (!parsed.InGeoPackage()) return std::make_unique<CsvClassTable>(place.stagedPath, place.measured);
  // Only a GeoPackage target needs the container, so a CSV run may leave it null.
  if (!place.container) {
    throw Error(errc::kInvalidProcedureCall, kErrorSource, "No GeoPackage was opened for " + parsed.path);
  }
  return std::make_unique<GeoPackageClassTable>(*place.container, parsed.table, place.unitField, place.classNameLength,
                                                place.measured);
}

}  // namespace quaro::engine
