#pragma once

// Reads the analysis parameter file back for the run driver. The
// properties and dictionaries hold every value as text, decoded as the
// writer encoded it (param_file::DecodeValue); Request hands the engine the
// same values typed.

#include <memory>
#include <string>
#include <vector>

#include "params/run_request.h"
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

  // What was read, typed (ReadRunRequest: a value that doesn't parse raises
  // quaro::Error naming it). With no file read (a missing file, or after
  // FlushParameters) every text is empty and there are no classes or
  // scenarios, as the properties read then.
  RunRequest Request() const;

  // The stored text of any simple key ("OUTTHEME", "VIEW", "POPDENSITYMED"
  // included); the empty text when the file lacks it.
  std::string SimpleValue(const std::string& key) const;

 private:
  using SimpleDictionary = OrderedDictionary<std::string>;

  void ReadLines(const std::string& path);
  void AddLine(const std::string& line);
  ParamFields ParamCol(const std::vector<std::string>& fields) const;

  ui::Prompts* prompts_;
  bool fileRead_ = false;
  std::shared_ptr<SimpleDictionary> simpleValues_;
  std::shared_ptr<ParamDictionary> landClasses_;
  std::shared_ptr<ParamDictionary> devScenarios_;
};

}  // namespace quaro
