#pragma once

// What the added outputs need of each unit beyond its two totals: its
// class areas (for the class table), its impervious area with every
// class's Low and High coefficient (for the range fields) and its no-data
// area. Made from the final area table and the tabulation's no-data
// counts; looked up by key as each unit is written.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/table.h"
#include "params/run_request.h"

namespace quaro::engine {

struct ClassArea {
  std::int64_t classValue = 0;
  double land = 0;
  double impervious = 0;
};

struct UnitExtra {
  double low = 0;   // impervious area with every class's Low coefficient
  double high = 0;  // and with every High one
  double noData = 0;
  double measured = 0;  // by the impervious grid
  std::uint32_t classStart = 0;  // into UnitExtras::Classes()
  std::uint32_t classCount = 0;
};

class UnitExtras {
 public:
  // The class areas and the range of every row of the area table (after
  // scenarios and after density pieces were summed back). keepClasses:
  // whether the class areas are kept (only the class table needs them).
  // densityPieces: for a density run, the table before its pieces were
  // summed back; the range is then added up from the pieces as their
  // impervious areas were, so that it holds the estimate to the last digit.
  void AddAreas(host::ITable& areaTable, const LandClasses& classes, bool keepClasses,
                host::ITable* densityPieces = nullptr);
  // A unit's no-data area; a density piece's key ("unit#digit") adds to its
  // unit's.
  void AddNoData(const std::string& key, double area, bool densityPieces);
  // A unit's measured impervious area, and per class when given; a density
  // piece's adds to its unit's as for AddNoData.
  void AddMeasured(const std::string& key, double area, const std::vector<std::pair<std::int64_t, double>>& byClass,
                   bool densityPieces);
  // Ready for Find.
  void Seal();
  // A unit's measured impervious area in one class (after Seal).
  double MeasuredIn(std::string_view key, std::int64_t classValue) const;

  const UnitExtra* Find(std::string_view key) const;
  const std::vector<ClassArea>& Classes() const { return classes_; }

 private:
  UnitExtra& Entry(std::string key);

  std::vector<std::pair<std::string, UnitExtra>> entries_;
  std::vector<ClassArea> classes_;
  std::map<std::pair<std::string, std::int64_t>, double> classMeasured_;
};

}  // namespace quaro::engine
