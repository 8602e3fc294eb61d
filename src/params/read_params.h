#pragma once

// Reads the analysis parameter file back for the run driver. Every value
// stays text, decoded as the writer encoded it (param_file::DecodeValue);
// the run driver and the engine convert what they need.

#include <memory>
#include <string>
#include <vector>

#include "util/ordered_dictionary.h"

namespace quaro::ui {
class Prompts;
}

namespace quaro {

// The fields after the key of a "CLASS#" or "DS#" line, in file order.
using ParamFields = std::vector<std::string>;
using ParamDictionary = OrderedDictionary<ParamFields>;

class clsReadParams {
 public:
  explicit clsReadParams(ui::Prompts& prompts);
  clsReadParams(const clsReadParams&) = delete;
  clsReadParams& operator=(const clsReadParams&) = delete;

  std::string AnalysisTheme() const;
  std::string AnalysisFieldName() const;
  std::string lcTheme() const;
  std::string LCUnits() const;
  std::string PopulationDensity() const;
  std::string PopDensityTheme() const;
  std::string PopDensityFldName() const;
  std::string PopDensityHigh() const;
  std::string PopDensityLow() const;
  // Class value -> class name, high, medium, low. The object's own
  // dictionary: a holder keeps it alive past FlushParameters.
  std::shared_ptr<const ParamDictionary> LandClasses() const { return landClasses_; }
  // Row number -> layer name, class name, class value.
  std::shared_ptr<const ParamDictionary> DevScenarios() const { return devScenarios_; }
  std::string OutThemeName() const;

  // Loads PathName/temp/FileName, replacing what was read before.
  void ReadParameters(const std::string& PathName, const std::string& FileName);
  // Lets go of the dictionaries; the object reads as empty afterwards.
  void FlushParameters();

  // The stored text of any simple key ("OUTTHEME", "VIEW", "POPDENSITYMED"
  // included); the empty text when the file lacks it.
  std::string SimpleValue(const std::string& key) const;

 private:
  using SimpleDictionary = OrderedDictionary<std::string>;

  void ReadLines(const std::string& path);
  void AddLine(const std::string& line);
  ParamFields ParamCol(const std::vector<std::string>& fields) const;

  ui::Prompts* prompts_;
  std::shared_ptr<SimpleDictionary> simpleValues_;
  std::shared_ptr<ParamDictionary> landClasses_;
  std::shared_ptr<ParamDictionary> devScenarios_;
};

}  // namespace quaro
