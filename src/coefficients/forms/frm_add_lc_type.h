#pragma once

// "Add Coefficient Set": asks for a new set's name and, optionally, a set
// to model it after. It adds the name to the editor's list, selects it
// there and fills the editor's grid; the set itself comes into being in
// the document when the editor next saves.

#include <QDialog>

#include "ui/qt/combo_box_list.h"
#include "coefficients/forms/lc_grid.h"
#include "coefficients/model_properties.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quaro::ui {
class Prompts;
}

namespace quaro::coefficients::forms {

class frmAddLCType : public QDialog {
  Q_OBJECT

 public:
  // pISMP is read only; the editor's list and grid are changed by OK.
  frmAddLCType(const clsISModelProperties& pISMP, QComboBox& editorList, LCGrid editorGrid, ui::Prompts& prompts,
               QWidget* parent = nullptr);

 private:
  void Form_Load();
  void ChkModelAfter_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

  const clsISModelProperties& document_;
  QComboBox& editorList_;
  LCGrid editorGrid_;
  ui::Prompts& prompts_;

  QLabel* lblLCType_;
  QLineEdit* txtLCType_;
  QCheckBox* ChkModelAfter_;
  QLabel* lblModelAfter_;
  QComboBox* cboLCType_;
  QPushButton* cmdOK_;
  QPushButton* cmdCancel_;
  ui::ComboBoxList list_;
};

}  // namespace quaro::coefficients::forms
