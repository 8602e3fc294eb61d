// The analysis dialog's kept choices: what it writes to the host's
// settings when it closes or runs, and how it takes them up again when it
// loads. A kept choice that no longer fits the map or the store (a layer
// gone, a set removed, a folder deleted) leaves the loading's default.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <filesystem>
#include <system_error>

#include "errors/trap.h"
#include "setup/frm_is_params.h"
#include "setup/scenario_rows.h"
#include "setup/setup_texts.h"

namespace quaro::setup {

namespace {

std::string Selected(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : combo.currentText().toStdString();
}

// Selects the item of exactly that text; false (the selection as it was)
// when there is none.
bool SelectText(QComboBox& combo, const std::string& text) {
  if (text.empty()) return false;
  const int index = combo.findText(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return false;
  combo.setCurrentIndex(index);
  return true;
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

AnalysisSettings frmISParams::Choices() const {
  AnalysisSettings choices = kept_;
  choices.analysisLayer = Selected(*cboAnalysisTheme_);
  choices.analysisField = Selected(*cboAnalysisUnit_);
  choices.landCoverLayer = Selected(*cboLCTheme_);
  choices.landCoverUnits = Selected(*cboLCUnits_);
  choices.coefficientSet = Selected(*cboLCType_);
  choices.coefficientOption = SelectedOption();
  choices.cellsByFraction = cboCells_->currentIndex() == 1;
  if (density_) {
    const PopDensitySettings density = density_->Settings();
    choices.densityLayer = density.layer;
    choices.densityField = density.field;
    choices.densityHigh = density.high;
    choices.densityLow = density.low;
  }
  if (!outputFileName_.empty()) {
    choices.outputFolder = outputFolder_;
    choices.outputFile = outputFileName_;
    choices.outputLayer = outputLayerName_;
  }
  choices.scenarios = fraDSMain_->Choices();
  return choices;
}

void frmISParams::RememberChoices() {
  Reporting({"RememberChoices", texts::kParamsModule}, [&] {
    kept_ = Choices();
    QSettings settings;
    WriteAnalysisSettings(settings, kept_);
  });
}

void frmISParams::RestoreChoices() {
  Reporting({"RestoreChoices", texts::kParamsModule}, [&] {
    QSettings settings;
    kept_ = ReadAnalysisSettings(settings);
    SelectText(*cboLCType_, kept_.coefficientSet);
    SelectText(*cboLCUnits_, kept_.landCoverUnits);
    if (analysisThemes_.ChooseNamed(kept_.analysisLayer)) SelectText(*cboAnalysisUnit_, kept_.analysisField);
    lcThemes_.ChooseNamed(kept_.landCoverLayer);
    // A grid with a coordinate system decides the units, as choosing it does.
    SelectGridUnits();
    if (kept_.coefficientOption >= 0)
      optPopDensity_[static_cast<std::size_t>(kept_.coefficientOption)]->setChecked(true);
    cboCells_->setCurrentIndex(kept_.cellsByFraction ? 1 : 0);
    fraDSMain_->RestoreRows(kept_.scenarios);
    // The output is taken up only where it can go again.
    if (IsFolder(kept_.outputFolder) && !kept_.outputFile.empty()) {
      std::string folder = kept_.outputFolder;
      if (folder.back() != kPathSeparator) folder += kPathSeparator;
      txtOutputTheme_->setText(QString::fromStdString(folder + kept_.outputFile));
      txtThemeName_->setText(QString::fromStdString(kept_.outputLayer));
      outputFolder_ = kept_.outputFolder;
      outputFileName_ = kept_.outputFile;
      outputLayerName_ = kept_.outputLayer;
    }
  });
}

}  // namespace quaro::setup
