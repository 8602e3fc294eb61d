/*
 * Takes the analysis dialog from its Run button to a started run. cmdISRun_Click checks that an
 * output is named, lets ValidateForm go through the controls, has the choices remembered, and then
 * packs the controls into an AnalysisParameters, which travels inside a RunStartRequest to
 * engine::StartRun. RefreshForm then puts the lists back to their saved positions. ValidateForm
 * must come before GatherParameters, which turns a list without a choice into an empty string and
 * raises no error for it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/bas_util.h"
#include "engine/run_folder.h"
#include "engine/run_start.h"
#include "errors/trap.h"
#include "setup/desktop_rerun.h"
#include "setup/frm_is_params.h"
#include "setup/frm_is_pdensity.h"
#include "setup/layer_lists.h"
#include "params/param_file_format.h"
#include "setup/scenario_rows.h"
#include "setup/setup_texts.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "viewers/frm_is_processing.h"
#include "viewers/running_notice.h"

namespace quaro::setup {

namespace {

std::string Selected(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : combo.currentText().toStdString();
}

// Selects a saved position when the list still has it.
void SelectIfThere(QComboBox& combo, int position) {
  if (position >= 0 && position < combo.count()) combo.setCurrentIndex(position);
}

}  // namespace

int frmISParams::SelectedOption() const {
  // The index found here is later cast to PopDensityOption, so the buttons must stand in the array
  // in the order of that enumeration's values.
  for (int i = 0; i < static_cast<int>(optPopDensity_.size()); ++i)
    if (optPopDensity_[static_cast<std::size_t>(i)]->isChecked()) return i;
  return -1;
}

bool frmISParams::Fail(QWidget& control, const char* message) {
  control.setFocus();
  prompts_.Message(message, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
  return false;
}

// Stops at the first check that fails, so the user sees one message at a time. lastIndex is
// inclusive: 2 looks at rows 0, 1 and 2, and -1 at none.
bool frmISParams::ValidateForm(std::int16_t lastIndex) {
  return Reporting({"ValidateForm", kModelUtilModule}, false, [&] {
    if (cboAnalysisTheme_->currentIndex() < 0) return Fail(*cboAnalysisTheme_, texts::kNoAnalysisTheme);
    if (cboLCTheme_->currentIndex() < 0) return Fail(*cboLCTheme_, texts::kNoLCTheme);
    if (cboLCUnits_->currentIndex() < 0) return Fail(*cboLCUnits_, texts::kNoLCUnits);
    if (cboLCType_->currentIndex() < 0) return Fail(*cboLCType_, texts::kNoLCType);
    if (cboAnalysisUnit_->currentIndex() < 0) return Fail(*cboAnalysisUnit_, texts::kNoAnalysisUnit);
    int option = SelectedOption();
    if (option < 0) return Fail(*optPopDensity_[0], texts::kNoPopDensity);
    // The density dialog is consulted for option 3 alone and shows its own message when a check
    // fails. It is then opened for correction, but the result stays false: the user has to press
    // Run again.
    if (option == 3 && !DensityForm().ValidatePDenForm()) {
      ShowDensityModal(nullptr);
      return false;
    }
    if (txtOutputTheme_->text().isEmpty()) return Fail(*txtOutputTheme_, texts::kNoOutputTheme);
    for (int i = 0; i <= lastIndex; ++i) {
      const DSRow& row = fraDSMain_->Row(i);
      if (!row.chkDSApply->isChecked()) continue;
      if (row.cboDSTheme->currentIndex() < 0) return Fail(*row.cboDSTheme, texts::kNoDSTheme);
      if (row.cboDSToClass->currentIndex() < 0) return Fail(*row.cboDSToClass, texts::kNoDSClass);
    }
    return true;
  });
}

AnalysisParameters frmISParams::GatherParameters(std::int16_t lastIndex,
                                                 const coefficients::clsISModelProperties& document) {
  AnalysisParameters parameters;
  parameters.lcTheme = Selected(*cboLCTheme_);
  parameters.lcUnits = Selected(*cboLCUnits_);
  parameters.analysisTheme = Selected(*cboAnalysisTheme_);
  parameters.analysisUnit = Selected(*cboAnalysisUnit_);
  int option = SelectedOption();
  // An option of -1 has no button behind it, so it must not reach the cast below.
  if (option < 0) throw Error(errc::kInvalidProcedureCall, kErrorSource, "No coefficient option is selected.");
  parameters.popDensity = static_cast<PopDensityOption>(option);
  if (parameters.popDensity == PopDensityOption::Calculate) parameters.density = DensityForm().Settings();
  parameters.cells = cboCells_->currentIndex() == 1 ? CellRule::Fraction : CellRule::Centre;
  parameters.outputTheme = txtOutputTheme_->text().toStdString();
  parameters.outputThemeName = txtThemeName_->text().toStdString();
  parameters.noDataArea = chkNoDataArea_->isChecked();
  parameters.isRange = chkISRange_->isChecked();
  parameters.impervious = cboImpervious_->currentText().toStdString();
  for (int i = 0; i <= lastIndex; ++i) {
    const DSRow& row = fraDSMain_->Row(i);
    if (!row.chkDSApply->isChecked()) continue;
    // The scenario number is the row's position counted from 1, not a running count: with rows 0
    // and 2 applied, the numbers are 1 and 3.
    parameters.scenarios.push_back({static_cast<std::int16_t>(i + 1), Selected(*row.cboDSTheme),
                                    Selected(*row.cboDSToClass), row.cboDSToClass->currentData().toInt()});
  }
  for (const coefficients::clsLCClass& lcClass : document.ISLCDefs().ClassesOfSetsNamed(Selected(*cboLCType_)))
    parameters.classes.push_back({lcClass.ID(), lcClass.LCName(), lcClass.LCHigh(), lcClass.LCMed(), lcClass.LCLow()});
  return parameters;
}

void frmISParams::cmdISRun_Click() {
  Reporting({"cmdISRun_Click", texts::kParamsModule}, [&] {
    if (txtOutputTheme_->text().isEmpty()) {
      prompts_.Message(texts::kSpecifyOutput, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Information},
                       texts::kShapefileNameTitle);
      return;
    }
    // Text in the box isn't enough: the run takes its folder and file from outputFolder_ and
    // outputFileName_, so a filled box with an empty file name is stopped here.
    if (outputFileName_.empty()) {
      prompts_.Message(texts::kEnterShapefileName, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Information},
                       texts::kShapefileNameQuestionTitle);
      return;
    }
    const std::int16_t lastIndex = fraDSMain_->LastIndex();
    if (ValidateForm(lastIndex)) {
      RememberChoices();
      // Stays alive to the end of this block, because the request's progress object is built on
      // its notice.
      viewers::RunningNotice running(*this);
      // The empty optional is the value for a failed gathering; the test below then starts no run.
      std::optional<AnalysisParameters> parameters =
          Reporting({"WriteParamsToFile", kModelUtilModule}, std::optional<AnalysisParameters>(),
                    [&] { return std::optional<AnalysisParameters>(GatherParameters(lastIndex, document_)); });
      if (parameters) {
        engine::RunInvocation invocation;
        if (map_) {
          // Built from a copy of the parameters before the request moves them out below; swapping
          // the two steps would hand over moved-from values.
          invocation = DesktopInvocation({*parameters, Selected(*cboLCType_), workFolder_.string(),
                                          (std::filesystem::path(outputFolder_) / outputFileName_).string(),
                                          outputLayerName_, kind_},
                                         *map_);
        }
        engine::RunStartRequest request{application_, workFolder_.string(), std::move(*parameters), outputFolder_,
                                        outputFileName_, outputLayerName_,
                                        viewers::ProcessingProgress(running.Notice()),
                                        [this](const engine::DriverCall& call, ui::Prompts&) { return runner_(call); },
                                        nullptr, false, std::move(invocation)};
        if (kind_ == InstallationKind::Shared) request.runBase = engine::DefaultRunBase(environment_);
        engine::StartRun(std::move(request), prompts_);
      }
    }
    RefreshForm();
  });
}

void frmISParams::RefreshForm() {
  Propagating({"RefreshForm", texts::kParamsModule}, [&] {
    // If the map has more layers than when the count was saved, the analysis layer is looked for
    // one place further down its list: saved position 2 becomes 3. The shift is one, however many
    // layers came.
    const int analysisPosition =
        map_->LayerCount() > savedLayerCount_ ? savedAnalysisPosition_ + 1 : savedAnalysisPosition_;
    SelectIfThere(*cboAnalysisTheme_, analysisPosition);
    SelectIfThere(*cboLCTheme_, savedLCPosition_);
    SelectIfThere(*cboAnalysisUnit_, savedUnitPosition_);
    txtOutputTheme_->clear();
    txtThemeName_->clear();
    // Position 0 is the first item, not a missing choice: unless positions are saved again, the
    // next refresh starts from the top of the lists.
    savedAnalysisPosition_ = 0;
    savedLCPosition_ = 0;
    savedUnitPosition_ = 0;
  });
}

}  // namespace quaro::setup
