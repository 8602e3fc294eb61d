/*
 * Keeps a growing list of scenario rows as widgets inside a clipped, scrollable frame. Row 0 is
 * built once and merely hidden when the list is empty; later rows are created and destroyed at the
 * end. lastIndex_ tells how many rows count, while rows_ and themes_ run in parallel. Row 0 gets
 * its lists from the map and the coefficient document, and later rows copy them from it, so
 * SetSources has to come before the first row is added. Adding or deleting a row then updates the
 * frame height and the scroll range, in that order.
 */
#include "setup/scenario_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "errors/trap.h"
#include "setup/setup_texts.h"
#include "ui/prompts.h"
#include "ui/qt/combo_box_list.h"
#include "util/number_text.h"
#include "viewers/twips.h"

namespace quaro::setup {

namespace {

// Layout of the frame, in twips.
constexpr int kButtonsTop = 280;
constexpr int kHeadingTop = 700;
constexpr int kContainerTop = 950;
constexpr int kContainerLeft = 120;
constexpr int kItemsWidth = 11000;
constexpr int kScrollWidth = 255;
// 120 + 11000 + 255 + 120 = 11495 twips, the last 120 being the right margin; the height is 950 +
// 2200 + 120 = 3270.
constexpr int kFrameWidth = kContainerLeft + kItemsWidth + kScrollWidth + 120;
constexpr int kFrameHeight = kContainerTop + kDSWindowHeight + 120;

// Row 0 of each control: left, top, width, height.
struct Box {
  int left, top, width, height;
};
// Positions are relative to fraDSItems_. The boxes must end within kItemsWidth: the class box, the
// last one, reaches 7900 + 3000 = 10900 of 11000.
constexpr Box kNumBox{60, 100, 330, 255};
constexpr Box kApplyBox{420, 30, 300, 300};
constexpr Box kLabel1Box{780, 100, 3500, 255};
constexpr Box kThemeBox{4300, 60, 2600, 315};
constexpr Box kLabel2Box{7000, 100, 900, 255};
constexpr Box kClassBox{7900, 60, 3000, 315};

// Index 0 shows as "1."; cmdDSDelete_Click takes the same counting from 1 and subtracts it again.
QString Number(int index) { return QString::number(index + 1) + "."; }

QString Element(const char* name, int index) { return QString("%1_%2").arg(name).arg(index); }

}  // namespace

// The list is cleared before anything is looked up, so with no selection or no matching set it
// ends up empty.
void LoadDSToClassCombo(ui::IListControl& list, const QComboBox& cboLCType,
                        const coefficients::clsISModelProperties& document) {
  Propagating({"LoadDSToClassCombo", kModelUtilModule}, [&] {
    list.Clear();
    if (cboLCType.currentIndex() < 0) return;
    const std::string selected = cboLCType.currentText().toStdString();
    for (const coefficients::clsISLCDef& set : document.ISLCDefs()) {
      if (set.LCType() != selected) continue;
      for (const coefficients::clsLCClass& lcClass : set.LCClasses()) list.AddItem(lcClass.LCName(), lcClass.ID());
      // Ends the search at the first match; a second set of the same name would otherwise append
      // its classes too.
      return;
    }
  });
}

// Builds row 0 in advance but hides it and leaves lastIndex_ at -1, so the list counts as empty.
// fraDSItems_ is a child of fraDSContainer_, which clips it, so the container has to be
// initialized first.
ScenarioRows::ScenarioRows(ui::Prompts& prompts, QComboBox& cboLCType, RunButtonSwitch runButton, QWidget* parent)
    : QGroupBox("Land Cover Change Scenarios", parent),
      prompts_(prompts),
      cboLCType_(cboLCType),
      runButton_(std::move(runButton)),
      cmdDSAdd_(new QPushButton("Add", this)),
      cmdDSDelete_(new QPushButton("Delete...", this)),
      lblDSApply_(new QLabel("Apply", this)),
      fraDSContainer_(new QFrame(this)),
      fraDSItems_(new QWidget(fraDSContainer_)),
      VScroll1_(new QScrollBar(Qt::Vertical, this)) {
  setObjectName("fraDSMain");
  cmdDSAdd_->setObjectName("cmdDSAdd");
  cmdDSDelete_->setObjectName("cmdDSDelete");
  lblDSApply_->setObjectName("lblDSApply");
  fraDSContainer_->setObjectName("fraDSContainer");
  fraDSItems_->setObjectName("fraDSItems");
  VScroll1_->setObjectName("VScroll1");

  // One conversion serves both axes, so widths and heights scale alike.
  auto px = [this](int twips) { return viewers::TwipsToPixelsY(twips, *this); };
  setMinimumSize(px(kFrameWidth), px(kFrameHeight));
  cmdDSAdd_->setGeometry(px(kContainerLeft), px(kButtonsTop), px(1100), px(360));
  cmdDSDelete_->setGeometry(px(kContainerLeft + 1250), px(kButtonsTop), px(1100), px(360));
  lblDSApply_->setGeometry(px(kContainerLeft + kApplyBox.left - 60), px(kHeadingTop), px(600), px(255));
  fraDSContainer_->setGeometry(px(kContainerLeft), px(kContainerTop), px(kItemsWidth), px(kDSWindowHeight));
  VScroll1_->setGeometry(px(kContainerLeft + kItemsWidth), px(kContainerTop), px(kScrollWidth), px(kDSWindowHeight));
  fraDSItems_->move(0, 0);

  lblDSApply_->hide();
  VScroll1_->hide();
  VScroll1_->setMinimum(0);
  cmdDSDelete_->setEnabled(false);
  rows_.push_back(MakeRow(0));
  // LayerChoice is given the combo box, which lives on the heap, and not the DSRow, so a
  // reallocation of rows_ does not disturb it.
  themes_.push_back(std::make_unique<LayerChoice>(*rows_[0].cboDSTheme, kFeatureLayerKind, 0));
  SetRowVisible(rows_[0], false);
  ResizeItemsFrame();

  connect(cmdDSAdd_, &QPushButton::clicked, this, [this] { cmdDSAdd_Click(); });
  connect(cmdDSDelete_, &QPushButton::clicked, this, [this] { cmdDSDelete_Click(); });
  connect(VScroll1_, &QScrollBar::valueChanged, this, [this](int value) { VScroll1_Change(value); });
}

// Stores the sources without refilling any row. The document is held by plain pointer and not
// owned, so it must outlive its use here. Either source may be null; the list it feeds is then not
// filled.
void ScenarioRows::SetSources(host::MapPtr map, const coefficients::clsISModelProperties* document) {
  map_ = std::move(map);
  document_ = document;
}

// The controls become children of fraDSItems_, and Qt keeps children added to a visible parent
// hidden until shown, which is why AddDS calls SetRowVisible afterwards. A DSRow holds only
// pointers, so copies of it refer to the same controls.
DSRow ScenarioRows::MakeRow(int index) {
  DSRow row;
  row.lblDSNum = new QLabel(Number(index), fraDSItems_);
  row.chkDSApply = new QCheckBox(fraDSItems_);
  row.lblDSLabel1 = new QLabel(texts::kChangeWithin, fraDSItems_);
  row.cboDSTheme = new QComboBox(fraDSItems_);
  row.lblDSLabel2 = new QLabel(texts::kLayerTo, fraDSItems_);
  row.cboDSToClass = new QComboBox(fraDSItems_);
  row.lblDSNum->setObjectName(Element("lblDSNum", index));
  row.chkDSApply->setObjectName(Element("chkDSApply", index));
  row.lblDSLabel1->setObjectName(Element("lblDSLabel1", index));
  row.cboDSTheme->setObjectName(Element("cboDSTheme", index));
  row.lblDSLabel2->setObjectName(Element("lblDSLabel2", index));
  row.cboDSToClass->setObjectName(Element("cboDSToClass", index));
  PlaceRow(row, index);
  return row;
}

void ScenarioRows::PlaceRow(const DSRow& row, int index) {
  auto px = [this](int twips) { return viewers::TwipsToPixelsY(twips, *this); };
  // The offset is added in twips before converting, so rounding does not build up from row to row.
  // Row 2 lies 700 twips down, which puts its layer box at 60 + 700 = 760.
  const int below = kDSRowPitch * index;
  auto place = [&](QWidget* widget, const Box& box) {
    widget->setGeometry(px(box.left), px(box.top + below), px(box.width), px(box.height));
  };
  place(row.lblDSNum, kNumBox);
  place(row.chkDSApply, kApplyBox);
  place(row.lblDSLabel1, kLabel1Box);
  place(row.cboDSTheme, kThemeBox);
  place(row.lblDSLabel2, kLabel2Box);
  place(row.cboDSToClass, kClassBox);
}

void ScenarioRows::SetRowVisible(const DSRow& row, bool visible) {
  // The casts give the braced list a single element type, without which the loop would not
  // compile.
  for (QWidget* widget : {static_cast<QWidget*>(row.lblDSNum), static_cast<QWidget*>(row.chkDSApply),
                          static_cast<QWidget*>(row.lblDSLabel1), static_cast<QWidget*>(row.cboDSTheme),
                          static_cast<QWidget*>(row.lblDSLabel2), static_cast<QWidget*>(row.cboDSToClass)})
    widget->setVisible(visible);
}

void ScenarioRows::DeleteRow(DSRow& row) {
  // Owned by the rows frame; deleting them takes them out of it at once.
  delete row.lblDSNum;
  delete row.chkDSApply;
  delete row.lblDSLabel1;
  delete row.cboDSTheme;
  delete row.lblDSLabel2;
  delete row.cboDSToClass;
  // Clears the pointers, which now refer to destroyed controls.
  row = DSRow{};
}

void ScenarioRows::ResizeItemsFrame() {
  auto px = [this](int twips) { return viewers::TwipsToPixelsY(twips, *this); };
  fraDSItems_->resize(px(kItemsWidth), px(itemsFrameHeight_));
}

void ScenarioRows::cmdDSAdd_Click() {
  Reporting({"cmdDSAdd_Click", texts::kParamsModule}, [&] {
    // Without a selected set LoadDSToClassCombo would leave the class list empty, so the user is
    // sent to that box first.
    if (cboLCType_.currentIndex() < 0) {
      prompts_.Message(texts::kNoLCTypeForDS, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
      cboLCType_.setFocus();
      return;
    }
    AddRow();
  });
}

// The index goes up first because AddDS expects that of the new row. The height is then computed
// from it, and both the frame and the scroll range depend on that height.
void ScenarioRows::AddRow() {
  ++lastIndex_;
  AddDS(lastIndex_);
  itemsFrameHeight_ = static_cast<int>(std::lround(GetDSItemsFrameHeight(lastIndex_)));
  ResizeItemsFrame();
  SetDSVScroll(static_cast<std::int16_t>(itemsFrameHeight_));
  cmdDSDelete_->setEnabled(true);
}

void ScenarioRows::RefreshLayers() {
  if (!map_) return;
  // Bounded by lastIndex_ and not by the vector's size, since hidden row 0 stays in themes_; AddDS
  // fills it anew when it is shown again.
  for (int i = 0; i <= lastIndex_; ++i) themes_[static_cast<std::size_t>(i)]->Refill(*map_, runButton_);
}

std::vector<ScenarioChoice> ScenarioRows::Choices() const {
  std::vector<ScenarioChoice> choices;
  auto selected = [](const QComboBox& combo) {
    return combo.currentIndex() < 0 ? std::string() : combo.currentText().toStdString();
  };
  // With no rows lastIndex_ is -1 and the result is empty, although rows_ still holds row 0.
  for (int i = 0; i <= lastIndex_; ++i) {
    const DSRow& row = rows_[static_cast<std::size_t>(i)];
    choices.push_back({row.chkDSApply->isChecked(), selected(*row.cboDSTheme), selected(*row.cboDSToClass)});
  }
  return choices;
}

// Appends to the rows already there and does not clear them. Each pass goes through AddRow, so
// lastIndex_ then points at the row to be set.
void ScenarioRows::RestoreRows(const std::vector<ScenarioChoice>& rows) {
  if (cboLCType_.currentIndex() < 0) return;
  for (const ScenarioChoice& choice : rows) {
    AddRow();
    const DSRow& row = rows_[static_cast<std::size_t>(lastIndex_)];
    row.chkDSApply->setChecked(choice.apply);
    if (!themes_[static_cast<std::size_t>(lastIndex_)]->ChooseNamed(choice.layer)) row.cboDSTheme->setCurrentIndex(-1);
    // findText gives -1 when no item matches exactly, and that index clears the selection, just as
    // for an empty class name.
    row.cboDSToClass->setCurrentIndex(
        choice.className.empty() ? -1
                                 : row.cboDSToClass->findText(QString::fromStdString(choice.className),
                                                              Qt::MatchExactly | Qt::MatchCaseSensitive));
  }
}

// Index 0 brings the hidden first row back; any other index must equal rows_.size(), as the new
// row goes to the end of both vectors.
void ScenarioRows::AddDS(std::int16_t index) {
  Reporting({"AddDS", kModelUtilModule}, [&] {
    if (index == 0) {
      const DSRow& row = rows_[0];
      lblDSApply_->show();
      SetRowVisible(row, true);
      row.chkDSApply->setChecked(true);
      // Filled anew each time row 0 appears, as the map may have changed while it was hidden.
      if (map_) themes_[0]->Fill(*map_, runButton_);
      ui::ComboBoxList classes(*row.cboDSToClass);
      // Later rows copy this list and do not read cboLCType_ again.
      if (document_) LoadDSToClassCombo(classes, cboLCType_, *document_);
      // Row 0 may have been used before, so any earlier class choice is dropped.
      classes.SetSelectedIndex(-1);
      return;
    }
    DSRow row = MakeRow(index);
    rows_.push_back(row);
    themes_.push_back(std::make_unique<LayerChoice>(*row.cboDSTheme, kFeatureLayerKind, 0));
    SetRowVisible(row, true);
    row.chkDSApply->setChecked(true);
    // Taken after the push_back above, which may reallocate rows_ and would leave an earlier
    // reference dangling.
    const DSRow& first = rows_[0];
    themes_.back()->CopyFrom(*themes_[0]);
    ui::ComboBoxList classes(*row.cboDSToClass);
    // Text and datum are copied together, so a class name keeps its class value in the new row.
    for (int i = 0; i < first.cboDSToClass->count(); ++i)
      classes.AddItem(first.cboDSToClass->itemText(i).toStdString(), first.cboDSToClass->itemData(i).toInt());
  });
}

void ScenarioRows::cmdDSDelete_Click() {
  Reporting({"cmdDSDelete_Click", texts::kParamsModule}, [&] {
    if (lastIndex_ < 0) return;
    std::string answer = prompts_.Input(texts::kDeleteScenarioPrompt, texts::kDeleteScenarioTitle, "");
    if (answer.empty()) return;
    // The user counts from 1: "3" means index 2, while "0" gives -1 and is refused below.
    const int index = TextToInt16(answer) - 1;
    if (index < 0 || index > lastIndex_) {
      prompts_.Message(texts::kInvalidScenario, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation},
                       texts::kDeleteScenarioTitle);
      return;
    }
    // RemoveDS needs the old last index, so the count goes down only afterwards. Removing the sole
    // row leaves -1, a height of 100 twips and a disabled delete button.
    RemoveDS(static_cast<std::int16_t>(index), lastIndex_);
    --lastIndex_;
    itemsFrameHeight_ = static_cast<int>(std::lround(GetDSItemsFrameHeight(lastIndex_)));
    ResizeItemsFrame();
    SetDSVScroll(static_cast<std::int16_t>(itemsFrameHeight_));
    cmdDSDelete_->setEnabled(lastIndex_ >= 0);
  });
}

// Moves choices and not controls: deleting index 1 of four rows copies row 2 into 1 and row 3 into
// 2, then destroys the last row's controls. The numbers shown thus stay consecutive without
// relabelling.
void ScenarioRows::RemoveDS(std::int16_t index, std::int16_t lastIndex) {
  Reporting({"RemoveDS", kModelUtilModule}, [&] {
    if (lastIndex == 0) {
      // Row 0 is only hidden, because AddDS relies on it existing.
      SetRowVisible(rows_[0], false);
      lblDSApply_->hide();
      return;
    }
    for (int i = index; i < lastIndex; ++i) {
      const DSRow& to = rows_[static_cast<std::size_t>(i)];
      const DSRow& from = rows_[static_cast<std::size_t>(i) + 1];
      to.chkDSApply->setChecked(from.chkDSApply->isChecked());
      // Copying an index carries the right layer only while both boxes list the same items in the
      // same order, which AddDS sets up by copying from row 0.
      to.cboDSTheme->setCurrentIndex(from.cboDSTheme->currentIndex());
      to.cboDSToClass->setCurrentIndex(from.cboDSToClass->currentIndex());
    }
    DeleteRow(rows_.back());
    rows_.pop_back();
    // Goes together with the pop above, to keep themes_ at the same indexes as rows_.
    themes_.pop_back();
  });
}

float ScenarioRows::GetDSItemsFrameHeight(std::int16_t lastIndex) {
  return Reporting({"GetDSItemsFrameHeight", kModelUtilModule}, 0.0f, [&] {
    // No rows (-1) give 100, one row 450 and six rows 100 + 350 * 6 = 2200.
    return static_cast<float>(kDSFirstLabelTop + kDSRowPitch * (lastIndex + 1));
  });
}

void ScenarioRows::SetDSVScroll(std::int16_t frameHeight) {
  Reporting({"SetDSVScroll", kModelUtilModule}, [&] {
    // The limit is 2100 + 100 = 2200 twips, so six rows fit exactly and the seventh, at 2550,
    // brings up the bar.
    if (frameHeight - (kDSScrollHeight + kDSScrollTop) > 0) {
      VScroll1_->show();
      // The range is the part that does not fit: seven rows give 2550 - 2200 = 350. A page of 700
      // is two rows and a single step of 350 is one.
      VScroll1_->setMaximum(frameHeight - kDSWindowHeight);
      VScroll1_->setPageStep(700);
      VScroll1_->setSingleStep(350);
    } else {
      VScroll1_->hide();
    }
  });
}

void ScenarioRows::VScroll1_Change(int value) {
  // The bar counts in twips; the negative offset moves the rows up, so a value of 350 lifts them
  // by one row pitch.
  Reporting({"VScroll1_Change", texts::kParamsModule},
            [&] { fraDSItems_->move(0, -viewers::TwipsToPixelsY(value, *this)); });
}

}  // namespace quaro::setup
