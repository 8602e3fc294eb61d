/*
 * Keeps the analysis choices in a QSettings group between sessions. Reading and writing mirror
 * each other: the same key names under one group, with the scenario rows as a nested array. A key
 * changed on one side must change on the other, or its value is silently lost, since an absent key
 * just reads as its default. Each begin call needs its matching end call, because the group and
 * array prefix stays on the settings object that the caller passed in.
 */
#include "setup/analysis_settings.h"

namespace quaro::setup {

namespace {

constexpr const char* kGroup = "analysis";
constexpr const char* kScenarios = "scenarios";

std::string Text(const QSettings& settings, const char* key) {
  // A key that isn't there gives an empty text. The conversions here and in Put both use UTF-8, so
  // names outside ASCII come back unchanged.
  return settings.value(key).toString().toStdString();
}

void Put(QSettings& settings, const char* key, const std::string& value) {
  settings.setValue(key, QString::fromStdString(value));
}

}  // namespace

AnalysisSettings ReadAnalysisSettings(QSettings& settings) {
  AnalysisSettings choices;
  settings.beginGroup(kGroup);
  choices.analysisLayer = Text(settings, "analysisLayer");
  choices.analysisField = Text(settings, "analysisField");
  choices.landCoverLayer = Text(settings, "landCoverLayer");
  choices.landCoverUnits = Text(settings, "landCoverUnits");
  choices.coefficientSet = Text(settings, "coefficientSet");
  bool isNumber = false;
  const int option = settings.value("coefficientOption").toInt(&isNumber);
  // -1 stands for no usable choice: a missing key, text that isn't a number, or a number outside 0
  // to 3, such as 7. The flag is needed because a failed toInt returns 0, which is a valid option.
  choices.coefficientOption = isNumber && option >= 0 && option <= 3 ? option : -1;
  choices.cellsByFraction = settings.value("cellsByFraction", false).toBool();
  choices.densityLayer = Text(settings, "densityLayer");
  choices.densityField = Text(settings, "densityField");
  choices.densityHigh = Text(settings, "densityHigh");
  choices.densityLow = Text(settings, "densityLow");
  choices.outputFolder = Text(settings, "outputFolder");
  choices.outputFile = Text(settings, "outputFile");
  choices.outputLayer = Text(settings, "outputLayer");
  // Gives 0 when no list was stored, so the loop is skipped and the scenarios stay empty.
  const int rows = settings.beginReadArray(kScenarios);
  for (int i = 0; i < rows; ++i) {
    // Selects the row that the lookups below refer to; without it they would not read from the
    // row's own keys.
    settings.setArrayIndex(i);
    // A row stored without "apply" counts as applied.
    choices.scenarios.push_back(
        {settings.value("apply", true).toBool(), Text(settings, "layer"), Text(settings, "class")});
  }
  settings.endArray();
  settings.endGroup();
  return choices;
}

void WriteAnalysisSettings(QSettings& settings, const AnalysisSettings& choices) {
  // Written whole: no row of a longer earlier list stays behind.
  settings.remove(kGroup);
  // Entered only after the removal, since keys are relative to the current group: inside it, the
  // same name would mean a nested group.
  settings.beginGroup(kGroup);
  Put(settings, "analysisLayer", choices.analysisLayer);
  Put(settings, "analysisField", choices.analysisField);
  Put(settings, "landCoverLayer", choices.landCoverLayer);
  Put(settings, "landCoverUnits", choices.landCoverUnits);
  Put(settings, "coefficientSet", choices.coefficientSet);
  // A -1 is stored as it is and reads back as -1, so having no choice survives the round trip.
  settings.setValue("coefficientOption", choices.coefficientOption);
  settings.setValue("cellsByFraction", choices.cellsByFraction);
  Put(settings, "densityLayer", choices.densityLayer);
  Put(settings, "densityField", choices.densityField);
  Put(settings, "densityHigh", choices.densityHigh);
  Put(settings, "densityLow", choices.densityLow);
  Put(settings, "outputFolder", choices.outputFolder);
  Put(settings, "outputFile", choices.outputFile);
  Put(settings, "outputLayer", choices.outputLayer);
  // The size is stored along with the rows, and it is what beginReadArray returns on the next
  // read.
  settings.beginWriteArray(kScenarios, static_cast<int>(choices.scenarios.size()));
  for (std::size_t i = 0; i < choices.scenarios.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue("apply", choices.scenarios[i].apply);
    Put(settings, "layer", choices.scenarios[i].layer);
    Put(settings, "class", choices.scenarios[i].className);
  }
  settings.endArray();
  settings.endGroup();
  // Writes the changes out now instead of leaving them to a later automatic sync.
  settings.sync();
}

}  // namespace quaro::setup
