#pragma once

// The analysis dialog's last choices, which the desktop keeps in its own
// settings file (QSettings of the host application) so that the dialog
// opens with them again, in this session and the next. Layers and fields
// are kept by name; a choice whose layer or field is no longer there is
// left to the dialog's defaults.

#include <QSettings>
#include <string>
#include <vector>

namespace quaro::setup {

struct ScenarioChoice {
  bool apply = true;
  std::string layer;
  std::string className;
  bool operator==(const ScenarioChoice&) const = default;
};

struct AnalysisSettings {
  std::string analysisLayer;
  std::string analysisField;
  std::string landCoverLayer;
  std::string landCoverUnits;
  std::string coefficientSet;
  int coefficientOption = -1;  // 0 High, 1 Medium, 2 Low, 3 Calculate; -1 none
  bool cellsByFraction = false;
  std::string densityLayer;
  std::string densityField;
  std::string densityHigh;
  std::string densityLow;
  std::string outputFolder;  // as the run got it
  std::string outputFile;
  std::string outputLayer;
  std::vector<ScenarioChoice> scenarios;
  bool operator==(const AnalysisSettings&) const = default;
};

// Everything empty when the file holds none.
AnalysisSettings ReadAnalysisSettings(QSettings& settings);
void WriteAnalysisSettings(QSettings& settings, const AnalysisSettings& choices);

}  // namespace quaro::setup
