#pragma once

// "Population Density Calculation": the density layer, its density field
// and the two thresholds that split densities into high, medium and low.
// OK hides the dialog and keeps its values for the parameter file; Cancel
// closes it, and the next use makes a fresh one. Its layer choice follows
// the layer through the map's changes, which the analysis dialog hands on.

#include <QDialog>
#include <array>
#include <cstdint>

#include "host/application.h"
#include "setup/layer_choice.h"
#include "setup/layer_lists.h"
#include "ui/qt/combo_box_list.h"
#include "params/write_params.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quaro::ui {
class Prompts;
}

namespace quaro::setup {

class frmISPDensity : public QDialog {
  Q_OBJECT

 public:
  // Loads at once from the application's focus map. runButton is the
  // analysis dialog's, which filling the layer list switches.
  frmISPDensity(host::IApplication& application, ui::Prompts& prompts, RunButtonSwitch runButton,
                QWidget* parent = nullptr);

  // The five checks in order; the first failing one moves the focus to its
  // control and shows its message. True when all pass.
  bool ValidatePDenForm();

  // What the parameter file takes from this dialog.
  PopDensitySettings Settings() const;

  // Takes up kept choices: the layer and the field when they are listed,
  // the thresholds as they were typed.
  void Choose(const std::string& layer, const std::string& field, const std::string& high, const std::string& low);
  // After a map change: the layers anew, the chosen one (and its field)
  // kept while it is there.
  void RefreshLayers();

 private:
  void Form_Load();
  void cboPDenTheme_Click();
  void txtHigh_Change();
  void txtLow_Change();
  void cmdOK_Click();
  void cmdCancel_Click();
  void LoadFields();
  bool Fail(QWidget& control, const char* message);

  host::IApplication& application_;
  ui::Prompts& prompts_;
  RunButtonSwitch runButton_;
  host::MapPtr map_;
  std::int16_t lastLayerPosition_ = 0;

  QLabel* lblPDenTheme_;
  QComboBox* cboPDenTheme_;
  QLabel* lblPDenFld_;
  QComboBox* cboPDenFld_;
  QLabel* lblHigh_;
  QLabel* lblHighOp_;
  QLineEdit* txtHigh_;
  QLabel* lblMed_;
  QLabel* lblBetween_;
  std::array<QLineEdit*, 2> txtMed_;
  QLabel* lblAnd_;
  QLabel* lblLow_;
  QLabel* lblLowOp_;
  QLineEdit* txtLow_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  LayerChoice themeList_;
  ui::ComboBoxList fieldList_;
};

}  // namespace quaro::setup
