/*
 * Lets the user choose grids and limits, runs the calibration on them, shows the outcome in a
 * table and saves it as a new coefficient set. The choices are checked and turned into a request,
 * the calibration's answer becomes a set held in `pending_`, and saving hands a copy of that to
 * AddNewSet. Save is enabled only while `pending_` holds a set. Changing a choice drops the set,
 * the table and the notices together, so what is saved matches what the controls show.
 */
#include "coefficients/forms/frm_calibrate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "coefficients/calibrated_def.h"
#include "coefficients/calibration_table.h"
#include "coefficients/coefficient_messages.h"
#include "coefficients/forms/blank_trim.h"
#include "coefficients/islc_defs.h"
#include "coefficients/new_set.h"
#include "errors/trap.h"
#include "ui/prompts.h"
#include "util/error.h"
#include "viewers/running_notice.h"

namespace quaro::coefficients::forms {
namespace {

constexpr const char* kModule = "frmCalibrate";
constexpr const char* kTitle = "Calibrate a Coefficient Set";
constexpr const char* kFailedTitle = "Calibration Unsuccessful";
constexpr const char* kGridFilter =
    "Grids (*.tif;*.tiff;*.img;*.vrt;*.adf)|*.tif;*.tiff;*.img;*.vrt;*.adf|All files (*.*)|*.*";
constexpr const char* kUnitsFilter = "Polygon layers (*.shp;*.gpkg;*.geojson)|*.shp;*.gpkg;*.geojson";
constexpr ui::MessageStyle kRefusal{ui::Buttons::Ok, ui::Icon::Critical};

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  return button;
}

template <class Widget>
Widget* Named(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(name);
  return widget;
}

// Gives the path kept as the entry's data, not the name on show. With nothing selected it is
// empty, which RequestFromChoices refuses.
std::string Chosen(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : combo.currentData().toString().toStdString();
}

std::string Text(const QLineEdit& edit) { return TrimBlanks(edit.text().toStdString()); }

// The values are filled in by position, so their order here must follow the members of
// CoefficientRow.
std::vector<calibration::CoefficientRow> RowsOf(const clsISLCDef& def) {
  std::vector<calibration::CoefficientRow> rows;
  for (const clsLCClass& c : def.LCClasses()) rows.push_back({c.ID(), c.LCName(), c.LCHigh(), c.LCMed(), c.LCLow()});
  return rows;
}

}  // namespace

frmCalibrate::frmCalibrate(const CalibrationAccess& access, clsISModelProperties& document, StoreSession& store,
                           ui::Prompts& prompts, NewSetNameSink onNewSet, QWidget* parent)
    : QDialog(parent),
      access_(access),
      document_(document),
      store_(store),
      prompts_(prompts),
      onNewSet_(std::move(onNewSet)),
      cboLandCover_(Named<QComboBox>(this, "cboLandCover")),
      cboImpervious_(Named<QComboBox>(this, "cboImpervious")),
      cmdLandCoverFile_(Button(this, "cmdLandCoverFile", "Browse...")),
      cmdImperviousFile_(Button(this, "cmdImperviousFile", "Browse...")),
      txtSetName_(Named<QLineEdit>(this, "txtSetName")),
      spnMinCells_(Named<QSpinBox>(this, "spnMinCells")),
      cboFromSet_(Named<QComboBox>(this, "cboFromSet")),
      txtUnits_(Named<QLineEdit>(this, "txtUnits")),
      cmdUnitsFile_(Button(this, "cmdUnitsFile", "Browse...")),
      txtUnitsField_(Named<QLineEdit>(this, "txtUnitsField")),
      cmdCalibrate_(Button(this, "cmdCalibrate", "Calibrate")),
      grdCalibration_(Named<QTableWidget>(this, "grdCalibration")),
      lblNotices_(Named<QLabel>(this, "lblNotices")),
      cmdSave_(Button(this, "cmdSave", "Save")),
      cmdCancel_(Button(this, "cmdCancel", "Cancel")) {
  // Asked for once, when the dialog opens. No function and an empty list come to the same: both
  // combo boxes start empty and the Browse buttons for grids are shown.
  std::vector<GridChoice> grids = access_.grids ? access_.grids() : std::vector<GridChoice>{};
  BuildControls(grids);
  PlaceControls(grids.empty());
  // Connected last, so that filling the controls above doesn't run DropResult.
  ConnectControls();
}

void frmCalibrate::BuildControls(const std::vector<GridChoice>& grids) {
  setObjectName("frmCalibrate");
  setWindowTitle(QString::fromUtf8(kTitle));
  for (const GridChoice& grid : grids) {
    for (QComboBox* combo : {cboLandCover_, cboImpervious_})
      combo->addItem(QString::fromStdString(grid.name), QString::fromStdString(grid.path));
  }
  // The land cover is usually the first grid of the map, the impervious
  // grid the next one.
  if (grids.size() > 1) cboImpervious_->setCurrentIndex(1);
  // The range has to be set first: a spin box starts with a maximum of 99 and would cut the 100
  // below down to it.
  spnMinCells_->setRange(1, std::numeric_limits<int>::max());
  spnMinCells_->setValue(100);
  // The blank first entry means that no set fills in for classes with too few cells;
  // RequestFromChoices then leaves `from` empty.
  cboFromSet_->addItem(QString());
  for (const clsISLCDef& set : document_.ISLCDefs()) cboFromSet_->addItem(QString::fromStdString(set.LCType()));
  txtUnitsField_->setPlaceholderText(QStringLiteral("key field of the units"));
  txtUnits_->setPlaceholderText(QStringLiteral("every cell"));

  // Column count and captions both come from the table's header, so the grid follows it when
  // columns change.
  const CalibrationTableRow& header = CalibrationTableHeader();
  grdCalibration_->setColumnCount(static_cast<int>(header.size()));
  QStringList captions;
  for (const std::string& caption : header) captions << QString::fromStdString(caption);
  grdCalibration_->setHorizontalHeaderLabels(captions);
  grdCalibration_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdCalibration_->verticalHeader()->hide();
  grdCalibration_->horizontalHeader()->setStretchLastSection(true);
  lblNotices_->setWordWrap(true);
  cmdSave_->setEnabled(false);
  cmdCalibrate_->setDefault(true);

  setTabOrder(cboLandCover_, cboImpervious_);
  setTabOrder(cboImpervious_, txtSetName_);
  setTabOrder(txtSetName_, spnMinCells_);
  setTabOrder(spnMinCells_, cboFromSet_);
  setTabOrder(cboFromSet_, txtUnits_);
  setTabOrder(txtUnits_, txtUnitsField_);
  setTabOrder(txtUnitsField_, cmdCalibrate_);
  setTabOrder(cmdCalibrate_, grdCalibration_);
  setTabOrder(grdCalibration_, cmdSave_);
  setTabOrder(cmdSave_, cmdCancel_);
}

void frmCalibrate::PlaceControls(bool pickFiles) {
  // Puts a field and its button in one row. A hidden button takes no room in a Qt layout, so the
  // field then fills the whole row. The row has no parent of its own until the form layout takes
  // it.
  auto withButton = [this](QWidget* field, QPushButton* button, bool shown) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    button->setVisible(shown);
    return row;
  };
  auto* choices = new QFormLayout;
  choices->setObjectName("layChoices");
  auto label = [this](const char* name, const char* caption) {
    auto* shown = new QLabel(QString::fromUtf8(caption), this);
    shown->setObjectName(name);
    return shown;
  };
  choices->addRow(label("lblLandCover", "Land cover"), withButton(cboLandCover_, cmdLandCoverFile_, pickFiles));
  choices->addRow(label("lblImpervious", "Impervious surface (0-100 %)"),
                  withButton(cboImpervious_, cmdImperviousFile_, pickFiles));
  choices->addRow(label("lblSetName", "Name of the new set"), txtSetName_);
  choices->addRow(label("lblMinCells", "Fewest cells per class"), spnMinCells_);
  choices->addRow(label("lblFromSet", "Too few cells: take from"), cboFromSet_);
  choices->addRow(label("lblUnits", "Only within units"), withButton(txtUnits_, cmdUnitsFile_, true));
  choices->addRow(label("lblUnitsField", "Units' key field"), txtUnitsField_);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdCalibrate_);
  buttons->addStretch(1);
  buttons->addWidget(cmdSave_);
  buttons->addWidget(cmdCancel_);

  auto* form = new QVBoxLayout(this);
  form->setObjectName("layForm");
  form->addLayout(choices);
  form->addWidget(grdCalibration_, 1);
  form->addWidget(lblNotices_);
  form->addLayout(buttons);
  // Opens at 640 by 480 or larger, where the controls ask for more.
  resize(sizeHint().expandedTo(QSize(640, 480)));
}

void frmCalibrate::ConnectControls() {
  connect(cmdLandCoverFile_, &QPushButton::clicked, this, [this] { PickGridFile(*cboLandCover_); });
  connect(cmdImperviousFile_, &QPushButton::clicked, this, [this] { PickGridFile(*cboImpervious_); });
  connect(cmdUnitsFile_, &QPushButton::clicked, this, [this] {
    ShieldHostCall([&] {
      ui::FileDialogOptions options;
      options.filter = kUnitsFilter;
      options.title = "Units to Count Within";
      options.fileMustExist = true;
      std::string path = TrimBlanks(prompts_.OpenFile(options));
      // An empty path means that no file was chosen; the former text then stays. Setting a
      // different text emits textChanged and so drops the current result.
      if (!path.empty()) txtUnits_->setText(QString::fromStdString(path));
    });
  });
  connect(cmdCalibrate_, &QPushButton::clicked, this, [this] { RunCalibration(); });
  connect(cmdSave_, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Every control that feeds the request leads to DropResult, here and in the connections below. A
  // new input control needs the same connection, or Save would store a set made from older
  // choices.
  for (QComboBox* combo : {cboLandCover_, cboImpervious_, cboFromSet_})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { DropResult(); });
  for (QLineEdit* edit : {txtSetName_, txtUnits_, txtUnitsField_})
    connect(edit, &QLineEdit::textChanged, this, [this] { DropResult(); });
  connect(spnMinCells_, &QSpinBox::valueChanged, this, [this] { DropResult(); });
}

// Serves both grid boxes; the address of the one passed in decides the dialog's title.
void frmCalibrate::PickGridFile(QComboBox& combo) {
  ShieldHostCall([&] {
    ui::FileDialogOptions options;
    options.filter = kGridFilter;
    options.title = &combo == cboLandCover_ ? "Land-Cover Grid" : "Impervious-Surface Grid";
    options.fileMustExist = true;
    std::string path = TrimBlanks(prompts_.OpenFile(options));
    if (path.empty()) return;
    // Searched by path, so that picking a file a second time selects its entry instead of adding a
    // duplicate.
    int found = combo.findData(QString::fromStdString(path));
    if (found < 0) {
      combo.addItem(QString::fromStdString(path), QString::fromStdString(path));
      found = combo.count() - 1;
    }
    combo.setCurrentIndex(found);
  });
}

// Clears the set, the table, the notices and the Save button as one step; they must not get out of
// line with each other. RunCalibration also starts with it, so a refused or cancelled run leaves
// no older result to save.
void frmCalibrate::DropResult() {
  pending_.reset();
  grdCalibration_->setRowCount(0);
  lblNotices_->clear();
  cmdSave_->setEnabled(false);
}

// Returns false in every case, so that a caller can show the message and leave in one statement.
bool frmCalibrate::Refuse(const std::string& text) {
  prompts_.Message(text, kRefusal, kFailedTitle);
  return false;
}

// Reads the controls and checks them in turn; the first problem found is shown and ends the
// attempt with an empty result. Nothing here opens a grid, so these refusals come before the long
// work.
std::optional<host::CalibrationRequest> frmCalibrate::RequestFromChoices() {
  host::CalibrationRequest request;
  request.landCover = Chosen(*cboLandCover_);
  request.impervious = Chosen(*cboImpervious_);
  const std::string name = Text(*txtSetName_);
  request.withinUnits = Text(*txtUnits_);
  request.withinField = Text(*txtUnitsField_);
  request.minCells = static_cast<std::uint64_t>(spnMinCells_->value());
  if (request.landCover.empty() || request.impervious.empty()) {
    Refuse("Choose a land-cover grid and an impervious-surface grid.");
    return std::nullopt;
  }
  if (name.empty()) {
    Refuse("Enter a name for the new coefficient set.");
    return std::nullopt;
  }
  // Refused before the grids are read: a long pass for a name that can't be saved helps no one.
  if (document_.ISLCDefs().Find(name) != nullptr) {
    Refuse(messages::kNameNotUnique);
    return std::nullopt;
  }
  // Both filled or both empty passes. A units file without a key field gives false != true and is
  // refused, as is a field without a file.
  if (request.withinUnits.empty() != request.withinField.empty()) {
    Refuse("Units to count within need their key field, and a key field needs its units.");
    return std::nullopt;
  }
  if (const std::string from = cboFromSet_->currentText().toStdString(); !from.empty()) {
    // The box was filled when the dialog opened, so the set is looked up again by name and may be
    // gone by now.
    const clsISLCDef* set = document_.ISLCDefs().Find(from);
    if (set == nullptr) {
      Refuse("There is no coefficient set named '" + from + "' any more.");
      return std::nullopt;
    }
    request.from = RowsOf(*set);
  }
  return request;
}

// Returns true only when a set is ready to save. Refusals and cancelling end in false, with the
// result already cleared.
bool frmCalibrate::RunCalibration() {
  return Reporting({"cmdCalibrate_Click", kModule}, false, [&] {
    DropResult();
    if (!access_.calibrate) return false;
    std::optional<host::CalibrationRequest> request = RequestFromChoices();
    if (!request) return false;
    calibration::CalibratedSet set;
    try {
      // Lives only inside the try block, so the notice is gone before a message from the handler
      // below appears.
      viewers::RunningNotice running(*this);
      set = access_.calibrate(*request, viewers::ProcessingProgress(running.Notice()));
    } catch (const Error& error) {
      if (error.number() == errc::kCancelled) return false;  // asked for: nothing to tell
      return Refuse(error.description() + "\r\nNothing was saved.");
    }
    // A left-out class counts as measured, since it had cells, only too few. A row with 0 measured
    // cells doesn't count. No left-out class and only rows with 0 cells thus means that the grids
    // had nothing in common.
    const bool anyCounted = !set.leftOut.empty() || std::any_of(set.rows.begin(), set.rows.end(),
                                                                [](const auto& row) { return row.measured.cells > 0; });
    if (!anyCounted)
      return Refuse("No land-cover cell has an impervious value: the grids don't overlap" +
                    std::string(request->withinUnits.empty() ? "" : " inside the units") +
                    ", or every cell is no data. Nothing was saved.");
    // Reached when cells were counted but no class made it into the set, as with two classes of 40
    // and 60 cells against a limit of 100.
    if (set.rows.empty())
      return Refuse("No class has " + std::to_string(request->minCells) + " cells or more. Nothing was saved.");
    std::string problem;
    // An empty result comes with its reason in `problem`; the table is then not shown and Save
    // stays off.
    pending_ = CalibratedDef(set, Text(*txtSetName_), problem);
    if (!pending_) return Refuse(problem);
    ShowTable(set, cboFromSet_->currentText().toStdString());
    cmdSave_->setEnabled(true);
    // Enter now saves the set instead of calibrating again.
    cmdSave_->setDefault(true);
    return true;
  });
}

void frmCalibrate::ShowTable(const calibration::CalibratedSet& set, const std::string& fromSet) {
  const std::vector<CalibrationTableRow> table = CalibrationTable(set, fromSet);
  grdCalibration_->setRowCount(static_cast<int>(table.size()));
  for (int r = 0; r < static_cast<int>(table.size()); ++r) {
    for (int c = 0; c < static_cast<int>(kCalibrationColumnCount); ++c) {
      auto* item =
          new QTableWidgetItem(QString::fromStdString(table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      // All columns but these two are aligned right; the indexes follow the column order of
      // CalibrationTable and must change with it.
      if (c != 1 && c != 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grdCalibration_->setItem(r, c, item);
    }
  }
  grdCalibration_->resizeColumnsToContents();
  std::string notices;
  // leftOut and leftOutValues run in parallel and are read with the same index. Value 7 with 40
  // cells and a limit of 100 gives "Class 7 has 40 cells, fewer than 100; it is left out of the
  // set."
  for (std::size_t i = 0; i < set.leftOut.size(); ++i)
    notices += "Class " + std::to_string(set.leftOutValues[i]) + " has " + std::to_string(set.leftOut[i].cells) +
               " cells, fewer than " + std::to_string(spnMinCells_->value()) + "; it is left out of the set.\n";
  // Trimming removes the line break after the last notice, which would add an empty line to the
  // label.
  lblNotices_->setText(QString::fromStdString(notices).trimmed());
}

bool frmCalibrate::SaveSet() {
  return Reporting({"cmdSave_Click", kModule}, false, [&] {
    if (!pending_) return false;
    // AddNewSet is given a copy to move from, so when it returns false `pending_` is still whole,
    // and the dialog stays open with Save enabled.
    clsISLCDef set = *pending_;
    if (!AddNewSet(prompts_, document_, std::move(set), store_, onNewSet_, kFailedTitle)) return false;
    // Emptied once the set has been added, so that a further call of SaveSet can't add it twice.
    pending_.reset();
    accept();
    return true;
  });
}

}  // namespace quaro::coefficients::forms
