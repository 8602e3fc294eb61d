#pragma once

// The frame "Land Cover Change Scenarios" of the analysis dialog: a growing
// list of rows, each "number, Apply, Change land cover classes within
// <layer> layer to <class>", with "Add", "Delete..." and a scroll bar once
// the rows no longer fit. Lengths are kept in twips, as the layout is
// designed, and turned into pixels when placed. A row's layer follows its
// layer through the map's changes; a row whose layer went has none chosen,
// so that no scenario lands on another layer unasked.

#include <QGroupBox>
#include <cstdint>
#include <memory>
#include <vector>

#include "coefficients/model_properties.h"
#include "setup/analysis_settings.h"
#include "setup/layer_choice.h"
#include "host/map.h"
#include "setup/layer_lists.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace quaro::ui {
class IListControl;
class Prompts;
}

namespace quaro::setup {

inline constexpr int kDSRowPitch = 350;
inline constexpr int kDSFirstLabelTop = 100;
inline constexpr int kDSWindowHeight = 2200;
inline constexpr int kDSScrollTop = 100;
inline constexpr int kDSScrollHeight = 2100;

// The six controls of one row.
struct DSRow {
  QLabel* lblDSNum = nullptr;
  QCheckBox* chkDSApply = nullptr;
  QLabel* lblDSLabel1 = nullptr;
  QComboBox* cboDSTheme = nullptr;
  QLabel* lblDSLabel2 = nullptr;
  QComboBox* cboDSToClass = nullptr;
};

// Fills the list with the classes of the first set named as cboLCType's
// selection: class name as text, class value as datum.
void LoadDSToClassCombo(ui::IListControl& list, const QComboBox& cboLCType,
                        const coefficients::clsISModelProperties& document);

class ScenarioRows : public QGroupBox {
  Q_OBJECT

 public:
  ScenarioRows(ui::Prompts& prompts, QComboBox& cboLCType, RunButtonSwitch runButton, QWidget* parent = nullptr);

  // Where new rows take their layers and classes from.
  void SetSources(host::MapPtr map, const coefficients::clsISModelProperties* document);

  // -1 while there are no rows.
  std::int16_t LastIndex() const { return lastIndex_; }
  const DSRow& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

  void cmdDSAdd_Click();
  void cmdDSDelete_Click();

  // After a map change: every row's layers anew, each keeping its layer.
  void RefreshLayers();
  // The rows' choices, first row first.
  std::vector<ScenarioChoice> Choices() const;
  // Adds a row for each kept one; a layer or class no longer listed is left
  // unchosen. Without a coefficient set nothing is added.
  void RestoreRows(const std::vector<ScenarioChoice>& rows);

  // Rows-frame height in twips for rows 0..lastIndex.
  static float GetDSItemsFrameHeight(std::int16_t lastIndex);

 private:
  // The row below the last one, as "Add" makes it.
  void AddRow();
  void AddDS(std::int16_t index);
  void RemoveDS(std::int16_t index, std::int16_t lastIndex);
  void SetDSVScroll(std::int16_t frameHeight);
  void VScroll1_Change(int value);
  void ResizeItemsFrame();
  DSRow MakeRow(int index);
  void PlaceRow(const DSRow& row, int index);
  void SetRowVisible(const DSRow& row, bool visible);
  void DeleteRow(DSRow& row);

  ui::Prompts& prompts_;
  QComboBox& cboLCType_;
  RunButtonSwitch runButton_;
  host::MapPtr map_;
  const coefficients::clsISModelProperties* document_ = nullptr;
  std::int16_t lastIndex_ = -1;
  int itemsFrameHeight_ = kDSFirstLabelTop;  // twips

  QPushButton* cmdDSAdd_;
  QPushButton* cmdDSDelete_;
  QLabel* lblDSApply_;
  QFrame* fraDSContainer_;
  QWidget* fraDSItems_;
  QScrollBar* VScroll1_;
  std::vector<DSRow> rows_;
  // The layer list of each row, at the same index.
  std::vector<std::unique_ptr<LayerChoice>> themes_;
};

}  // namespace quaro::setup
