#pragma once

// "Calibrate a Coefficient Set": the editor's dialog that measures a new
// set from a land-cover and an impervious-surface grid. Calibrate runs the
// pass under the progress notice and shows the table the command line
// prints; only Save adds the set to the store, by the rules of an import.
// Changing a choice after a run drops its table: what is saved is always
// what the choices give.

#include <QDialog>
#include <optional>
#include <string>

#include "calibration/calibrated_set.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/forms/calibration_access.h"
#include "coefficients/islc_def.h"
#include "coefficients/model_properties.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quaro::ui {
class Prompts;
}

namespace quaro::coefficients {
class StoreSession;
}

namespace quaro::coefficients::forms {

class frmCalibrate : public QDialog {
  Q_OBJECT

 public:
  frmCalibrate(const CalibrationAccess& access, clsISModelProperties& document, StoreSession& store,
               ui::Prompts& prompts, NewSetNameSink onNewSet, QWidget* parent = nullptr);

  // Checks the choices, runs the calibration and shows its table; false
  // (the user told, unless they cancelled) when there is no set to save.
  bool RunCalibration();
  // Adds the shown set to the store and closes the dialog; false when
  // there is none or the store refused it (the user told).
  bool SaveSet();
  bool HasSetToSave() const { return pending_.has_value(); }
  // Where a picked grid file goes: the land cover or the impervious grid.
  void PickGridFile(QComboBox& combo);

 private:
  void BuildControls(const std::vector<GridChoice>& grids);
  void PlaceControls(bool pickFiles);
  void ConnectControls();
  void DropResult();
  std::optional<host::CalibrationRequest> RequestFromChoices();
  bool Refuse(const std::string& text);
  void ShowTable(const calibration::CalibratedSet& set, const std::string& fromSet);

  const CalibrationAccess& access_;
  clsISModelProperties& document_;
  StoreSession& store_;
  ui::Prompts& prompts_;
  NewSetNameSink onNewSet_;
  std::optional<clsISLCDef> pending_;

  QComboBox* cboLandCover_;
  QComboBox* cboImpervious_;
  QPushButton* cmdLandCoverFile_;
  QPushButton* cmdImperviousFile_;
  QLineEdit* txtSetName_;
  QSpinBox* spnMinCells_;
  QComboBox* cboFromSet_;
  QLineEdit* txtUnits_;
  QPushButton* cmdUnitsFile_;
  QLineEdit* txtUnitsField_;
  QPushButton* cmdCalibrate_;
  QTableWidget* grdCalibration_;
  QLabel* lblNotices_;
  QPushButton* cmdSave_;
  QPushButton* cmdCancel_;
};

}  // namespace quaro::coefficients::forms
