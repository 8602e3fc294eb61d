#pragma once

// "Quarolin Tool": the analysis dialog. It lists the focus map's layers and
// keeps the lists current through the map's events (a choice follows its
// layer as long as the layer is there), loads the coefficient sets, turns
// the output box into a folder, a file and a layer name, checks the
// choices, writes the parameter file and starts the run. It opens with the
// choices it had when it last closed or ran, kept in the host's settings.

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "coefficients/model_properties.h"
#include "engine/run_start.h"
#include "host/application.h"
#include "host/progress.h"
#include "setup/analysis_settings.h"
#include "setup/frm_is_pdensity.h"
#include "setup/layer_choice.h"
#include "setup/output_location.h"
#include "params/write_params.h"
#include "ui/qt/combo_box_list.h"
#include "util/installation_layout.h"
#include "viewers/frm_help_browser2.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quaro::ui {
class Prompts;
}
namespace quaro::setup {

class ScenarioRows;

// What the run button hands the run driver, once the run's start has
// written the parameter file.
using RunRequest = engine::DriverCall;
using ModelRunner = std::function<bool(const RunRequest&)>;

class frmISParams : public QWidget, private host::IActiveViewEvents, private host::IDocumentEvents {
  Q_OBJECT

 public:
  // Loads at once; see Loaded().
  // A shared installation's dialog reads the user's copy of the store, runs
  // in a work folder of its own per run, and writes its output to the
  // user's documents (or home) folder unless told another.
  frmISParams(host::IApplication& application, std::filesystem::path workFolder, ui::Prompts& prompts,
              QWidget* parent = nullptr, InstallationKind kind = InstallationKind::Private);
  ~frmISParams() override;

  // False when loading failed: the dialog is then not to be shown.
  bool Loaded() const { return loaded_; }

  void SetEnvironment(EnvironmentLookup environment) { environment_ = std::move(environment); }
  void SetModelRunner(ModelRunner runner) { runner_ = std::move(runner); }
  // Opens the help browser; without one the dialog opens a browser of its own.
  void SetHelp(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }

  // The handlers, callable without the events that normally raise them.
  void txtOutputTheme_Validate();
  void txtThemeName_LostFocus();
  void cmdOutputBrowse_Click();
  void cmdOutputBrowse_LostFocus();
  void cmdISRun_Click();
  void optPopDensity_MouseUp(int index);
  bool ValidateForm(std::int16_t lastIndex);

  // The output as the run gets it, after the output box was accepted.
  const std::string& OutputFolder() const { return outputFolder_; }
  const std::string& OutputFileName() const { return outputFileName_; }
  const std::string& OutputLayerName() const { return outputLayerName_; }
  // The population-density dialog while it is loaded, or nullptr.
  frmISPDensity* DensityDialog() const { return density_; }

  // The choices as they would be kept now: layers, field, units, set,
  // option, density, the last accepted output and the scenario rows.
  AnalysisSettings Choices() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  bool Form_Load();
  void cboAnalysisTheme_Click();
  void cmdISQuit_Click();
  void cmdISHelp_Click();
  void RefreshForm();
  void SetDefaultLCUnits();
  // The unit of the chosen grid's coordinate system, when it has one.
  void SelectGridUnits();
  void FillLayerLists();
  // The map's raster layers after an empty item (no grid measured), the
  // one chosen before kept when it is still there.
  void FillImperviousGrids();
  // After a map change: the lists anew, each keeping its layer.
  void RefreshLayerLists();
  void ReloadAnalysisFields();
  // The kept choices, read when the dialog loads and written when it
  // closes or runs.
  void RestoreChoices();
  void RememberChoices();
  AnalysisParameters GatherParameters(std::int16_t lastIndex, const coefficients::clsISModelProperties& document);
  frmISPDensity& DensityForm();
  void ShowDensityModal(QWidget* owner);
  bool Fail(QWidget& control, const char* message);
  int SelectedOption() const;
  void SetRunEnabled(bool enabled);

  // Map and document events.
  void ItemAdded(host::ILayer& layer) override;
  void ItemDeleted(host::ILayer& layer) override;
  void ItemReordered(host::ILayer& layer, int toIndex) override;
  void ItemRenamed(host::ILayer& layer, const std::string& oldName) override;
  void OpenDocument() override;
  void m_pActiveViewEvents_ItemAdded();
  void m_pActiveViewEvents_ItemDeleted();
  void m_pActiveViewEvents_ItemReordered();
  void m_pActiveViewEvents_ItemRenamed();
  void DocumentEvents_OpenDocument();

  host::IApplication& application_;
  std::filesystem::path workFolder_;
  InstallationKind kind_;
  ui::Prompts& prompts_;
  EnvironmentLookup environment_ = ProcessEnvironment;
  ModelRunner runner_;
  std::function<void()> showHelp_;
  bool loaded_ = false;

  host::MapPtr map_;
  host::Subscription mapEvents_;
  host::Subscription documentEvents_;
  coefficients::clsISModelProperties document_;

  std::string outputFolder_;
  std::string outputFileName_;
  std::string outputLayerName_;
  std::int16_t previousAnalysisPosition_ = 0;
  std::int16_t savedAnalysisPosition_ = 0;
  std::int16_t savedLCPosition_ = 0;
  std::int16_t savedUnitPosition_ = 0;
  std::int16_t savedLayerCount_ = 0;
  // What was kept when the dialog loaded; the density values stand until
  // the density dialog is made.
  AnalysisSettings kept_;

  QLabel* lblAnalysisTheme_;
  QComboBox* cboAnalysisTheme_;
  QLabel* lblAnalysisUnit_;
  QComboBox* cboAnalysisUnit_;
  QLabel* lblLCTheme_;
  QComboBox* cboLCTheme_;
  QLabel* lblLCUnits_;
  QComboBox* cboLCUnits_;
  QLabel* lblLCType_;
  QComboBox* cboLCType_;
  QLabel* lblCells_;
  QComboBox* cboCells_;  // how cells count toward a unit: item 0 by centre, 1 by fraction
  QGroupBox* fraCoefficients_;
  QLabel* lblWhichCoefficient_;
  std::array<QRadioButton*, 4> optPopDensity_;
  QLabel* lblOutputTheme_;
  QLineEdit* txtOutputTheme_;
  QPushButton* cmdOutputBrowse_;
  QLabel* lblThemeName_;
  QLineEdit* txtThemeName_;
  // The added result fields, off by default.
  QCheckBox* chkNoDataArea_;
  QCheckBox* chkISRange_;
  QLabel* lblImpervious_;
  QComboBox* cboImpervious_;
  ScenarioRows* fraDSMain_;
  QPushButton* cmdISRun_;
  QPushButton* cmdISQuit_;
  QPushButton* cmdISHelp_;

  LayerChoice analysisThemes_;
  ui::ComboBoxList analysisUnits_;
  LayerChoice lcThemes_;
  ui::ComboBoxList lcUnits_;
  ui::ComboBoxList lcTypes_;

  QPointer<frmISPDensity> density_;
  QPointer<viewers::frmHelpBrowser2> help_;
};

}  // namespace quaro::setup
