#pragma once

// The result fields of an output shapefile, read with OGR itself rather
// than through the product's host.

#include <map>
#include <optional>
#include <string>

namespace quaro::test {

struct UnitResult {
  std::optional<double> totHects;
  std::optional<double> totAcres;
  std::optional<double> pctIS;
  std::string complete;
};

// Key text (as OGR gives it; "<null>" for a null key) -> that unit's fields.
std::map<std::string, UnitResult> ReadResults(const std::string& shapefile, const std::string& keyField = "UID");

// Key text -> every number field of the unit by name (null as nullopt),
// as OGR reads them from the first layer of the file, or the named one.
using UnitNumbers = std::map<std::string, std::optional<double>>;
std::map<std::string, UnitNumbers> ReadNumberFields(const std::string& path, const std::string& keyField,
                                                    const std::string& layerName = "");

}  // namespace quaro::test
