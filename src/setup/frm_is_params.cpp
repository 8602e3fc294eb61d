/*
 * Builds the analysis dialog, fills it from the focus map and the coefficient store, and keeps it
 * in step with both the user and the map. The constructor lays out and connects the controls, then
 * Form_Load subscribes to events, fills the lists, sets defaults and restores the kept choices.
 * Map and document events lead to one full refresh that carries the current choices over by layer.
 * Focus changes and clicks on the coefficient buttons arrive through eventFilter, which calls the
 * matching handler; the output handlers turn the box's text into the folder, file and layer name.
 * Closing saves the choices and ends the subscriptions.
 */
#include "setup/frm_is_params.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "coefficients/coefficient_store.h"
#include "coefficients/store_location.h"
#include "engine/bas_util.h"
#include "errors/trap.h"
#include "host/units_text.h"
#include "setup/frm_is_pdensity.h"
#include "setup/layer_lists.h"
#include "setup/scenario_rows.h"
#include "setup/setup_texts.h"
#include "ui/prompts.h"
#include "viewers/frm_help_browser2.h"

namespace quaro::setup {

namespace {

// Hands back the pointer it was given, so a widget can be created and named in one expression
// within the initialiser list.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

constexpr std::int16_t kAnalysisMode = 2;
constexpr std::int16_t kRasterMode = 0;

// A map or document event: the host hears of no error, the handler's
// line is added on the way out.
template <class Body>
void FromHost(const char* name, Body&& body) {
  // The shield is the outer call, so Propagating sees the error first and can add the handler's
  // line before the shield keeps it from the host.
  ShieldHostCall([&] { Propagating({name, texts::kParamsModule}, std::forward<Body>(body)); });
}

// Focus that leaves a box for another control of the dialog, not for
// another window.
bool LeavesForControl(const QEvent& event) {
  // The type is tested first because the cast below is only valid for a focus event. Tab or a
  // click on another control counts as leaving; switching to another application or opening the
  // box's context menu doesn't, so half-typed text isn't validated then.
  if (event.type() != QEvent::FocusOut) return false;
  Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// The application and the prompts are held by reference, the prompts also inside the default
// runner, so both must outlive the dialog. Members are initialised in the order the header
// declares them, and that order matters: the scenario rows take cboLCType_, and the list wrappers
// take boxes that must already exist. The rows' callback reaches cmdISRun_, which is made after
// them, so it must not be called from their constructor.
frmISParams::frmISParams(host::IApplication& application, std::filesystem::path workFolder, ui::Prompts& prompts,
                         QWidget* parent, InstallationKind kind)
    : QWidget(parent),
      application_(application),
      workFolder_(std::move(workFolder)),
      kind_(kind),
      prompts_(prompts),
      runner_([&prompts](const RunRequest& request) { return engine::RunDriver(request, prompts); }),
      lblAnalysisTheme_(Named(new QLabel("Analysis Layer", this), "lblAnalysisTheme")),
      cboAnalysisTheme_(Named(new QComboBox(this), "cboAnalysisTheme")),
      lblAnalysisUnit_(Named(new QLabel("Analysis Field", this), "lblAnalysisUnit")),
      cboAnalysisUnit_(Named(new QComboBox(this), "cboAnalysisUnit")),
      lblLCTheme_(Named(new QLabel("Land Cover Grid", this), "lblLCTheme")),
      cboLCTheme_(Named(new QComboBox(this), "cboLCTheme")),
      lblLCUnits_(Named(new QLabel("Land Cover Grid Units", this), "lblLCUnits")),
      cboLCUnits_(Named(new QComboBox(this), "cboLCUnits")),
      lblLCType_(Named(new QLabel("Coefficient Set", this), "lblLCType")),
      cboLCType_(Named(new QComboBox(this), "cboLCType")),
      lblCells_(Named(new QLabel("Cells Count By", this), "lblCells")),
      cboCells_(Named(new QComboBox(this), "cboCells")),
      fraCoefficients_(Named(new QGroupBox("Coefficients", this), "fraCoefficients")),
      lblWhichCoefficient_(Named(new QLabel("Which Coefficient?", fraCoefficients_), "lblWhichCoefficient")),
      optPopDensity_{Named(new QRadioButton("High", fraCoefficients_), "optPopDensity_0"),
                     Named(new QRadioButton("Medium", fraCoefficients_), "optPopDensity_1"),
                     Named(new QRadioButton("Low", fraCoefficients_), "optPopDensity_2"),
                     Named(new QRadioButton("Calculate", fraCoefficients_), "optPopDensity_3")},
      lblOutputTheme_(Named(new QLabel("Output Shapefile", this), "lblOutputTheme")),
      txtOutputTheme_(Named(new QLineEdit(this), "txtOutputTheme")),
      cmdOutputBrowse_(Named(new QPushButton("Browse...", this), "cmdOutputBrowse")),
      lblThemeName_(Named(new QLabel("Layer Name", this), "lblThemeName")),
      txtThemeName_(Named(new QLineEdit(this), "txtThemeName")),
      chkNoDataArea_(Named(new QCheckBox("Add the no-data area (NDHects / NDAcres)", this), "chkNoDataArea")),
      chkISRange_(Named(new QCheckBox("Add the Low-High range (ISLoHec, ISHiHec, pctISLo, pctISHi)", this),
                        "chkISRange")),
      lblImpervious_(Named(new QLabel("Measured Impervious Grid", this), "lblImpervious")),
      cboImpervious_(Named(new QComboBox(this), "cboImpervious")),
      fraDSMain_(new ScenarioRows(prompts, *cboLCType_, [this](bool enabled) { SetRunEnabled(enabled); }, this)),
      cmdISRun_(Named(new QPushButton("Run", this), "cmdISRun")),
      cmdISQuit_(Named(new QPushButton("Quit", this), "cmdISQuit")),
      cmdISHelp_(Named(new QPushButton("Help", this), "cmdISHelp")),
      analysisThemes_(*cboAnalysisTheme_, kFeatureLayerKind, kAnalysisMode),
      analysisUnits_(*cboAnalysisUnit_),
      lcThemes_(*cboLCTheme_, kRasterLayerKind, kRasterMode),
      lcUnits_(*cboLCUnits_),
      lcTypes_(*cboLCType_) {
  setObjectName("frmISParams");
  setWindowTitle(texts::kParamsTitle);
  // Must come before Form_Load: the signals connected here are live while the lists fill, and the
  // handlers they reach have to cope with lists that are still incomplete.
  BuildControls();
  loaded_ = Form_Load();
}

// The subscriptions end before any member goes. Members are destroyed in reverse order, so the
// list wrappers would otherwise be gone while an event could still call RefreshLayerLists. A
// dialog that was closed has already reset both in closeEvent.
frmISParams::~frmISParams() {
  mapEvents_.Reset();
  documentEvents_.Reset();
}

void frmISParams::BuildControls() {
  auto* choices = Named(new QGridLayout, "layChoices");
  choices->addWidget(lblAnalysisTheme_, 0, 0);
  choices->addWidget(cboAnalysisTheme_, 0, 1);
  choices->addWidget(lblAnalysisUnit_, 1, 0);
  choices->addWidget(cboAnalysisUnit_, 1, 1);
  choices->addWidget(lblLCTheme_, 2, 0);
  choices->addWidget(cboLCTheme_, 2, 1);
  choices->addWidget(lblLCUnits_, 3, 0);
  choices->addWidget(cboLCUnits_, 3, 1);
  choices->addWidget(lblLCType_, 4, 0);
  choices->addWidget(cboLCType_, 4, 1);
  cboCells_->addItem("Centre (watersheds, large units)");
  cboCells_->addItem("Fraction (parcels, small units)");
  cboCells_->setToolTip("Centre: a cell counts for the unit that holds its centre. Fraction: each cell counts with "
                        "the exact part of it inside the unit, for units only a few cells wide.");
  choices->addWidget(lblCells_, 5, 0);
  choices->addWidget(cboCells_, 5, 1);
  choices->setColumnStretch(1, 1);

  auto* options = Named(new QVBoxLayout(fraCoefficients_), "layCoefficients");
  options->addWidget(lblWhichCoefficient_);
  for (QRadioButton* option : optPopDensity_) {
    options->addWidget(option);
    // The filter watches for the mouse release rather than a change of state, so an option set
    // from code, as when choices are restored, doesn't open the density dialog.
    option->installEventFilter(this);
  }
  options->addStretch();

  auto* upper = Named(new QHBoxLayout, "layUpper");
  upper->addLayout(choices, 1);
  upper->addWidget(fraCoefficients_);

  auto* output = Named(new QGridLayout, "layOutput");
  output->addWidget(lblOutputTheme_, 0, 0);
  output->addWidget(txtOutputTheme_, 0, 1);
  output->addWidget(cmdOutputBrowse_, 0, 2);
  output->addWidget(lblThemeName_, 1, 0);
  output->addWidget(txtThemeName_, 1, 1);
  output->addWidget(chkNoDataArea_, 2, 1);
  output->addWidget(chkISRange_, 3, 1);
  cboImpervious_->setToolTip("Optional: an impervious-surface grid (0-100 %) on the land cover's cells. The run "
                             "adds MeasISHec and pctMeas, what the grid measures, beside the estimate.");
  output->addWidget(lblImpervious_, 4, 0);
  output->addWidget(cboImpervious_, 4, 1);

  auto* buttons = Named(new QHBoxLayout, "layButtons");
  buttons->addStretch();
  buttons->addWidget(cmdISRun_);
  buttons->addWidget(cmdISQuit_);
  buttons->addWidget(cmdISHelp_);

  auto* layout = Named(new QVBoxLayout(this), "layParams");
  layout->addLayout(upper);
  layout->addLayout(output);
  layout->addWidget(fraDSMain_);
  layout->addLayout(buttons);

  // These three act when focus leaves them. The filter is used because it sees the reason for the
  // focus change, which LeavesForControl needs.
  txtOutputTheme_->installEventFilter(this);
  txtThemeName_->installEventFilter(this);
  cmdOutputBrowse_->installEventFilter(this);
  // Each call places its second widget right after its first, so the pairs form a chain and have
  // to stay in this order. The chain enters the option buttons at the first and leaves them at the
  // last.
  setTabOrder(cboAnalysisTheme_, cboAnalysisUnit_);
  setTabOrder(cboAnalysisUnit_, cboLCTheme_);
  setTabOrder(cboLCTheme_, cboLCUnits_);
  setTabOrder(cboLCUnits_, cboLCType_);
  setTabOrder(cboLCType_, cboCells_);
  setTabOrder(cboCells_, optPopDensity_[0]);
  setTabOrder(optPopDensity_[3], txtOutputTheme_);
  setTabOrder(txtOutputTheme_, cmdOutputBrowse_);
  setTabOrder(cmdOutputBrowse_, txtThemeName_);
  setTabOrder(txtThemeName_, chkNoDataArea_);
  setTabOrder(chkNoDataArea_, chkISRange_);
  setTabOrder(chkISRange_, cboImpervious_);
  setTabOrder(cboImpervious_, cmdISRun_);
  setTabOrder(cmdISRun_, cmdISQuit_);
  setTabOrder(cmdISQuit_, cmdISHelp_);

  // The handlers read the box's current position themselves, so the index that the signal carries
  // is dropped.
  connect(cboAnalysisTheme_, &QComboBox::currentIndexChanged, this, [this] { cboAnalysisTheme_Click(); });
  connect(cboLCTheme_, &QComboBox::currentIndexChanged, this, [this] { SelectGridUnits(); });
  connect(cmdOutputBrowse_, &QPushButton::clicked, this, [this] { cmdOutputBrowse_Click(); });
  connect(cmdISRun_, &QPushButton::clicked, this, [this] { cmdISRun_Click(); });
  connect(cmdISQuit_, &QPushButton::clicked, this, [this] { cmdISQuit_Click(); });
  connect(cmdISHelp_, &QPushButton::clicked, this, [this] { cmdISHelp_Click(); });
}

// Runs once, from the constructor, and its result becomes loaded_. On false the dialog isn't to be
// shown, and closeEvent then leaves the kept choices untouched. Subscriptions made before a
// failure last until the dialog closes or is destroyed.
bool frmISParams::Form_Load() {
  try {
    // The map comes first because the event subscription, the scenario rows and the layer lists
    // below all work from it.
    map_ = application_.Document().FocusMap();
    mapEvents_ = map_->Subscribe(*this);
    documentEvents_ = application_.Document().Subscribe(*this);
    fraDSMain_->SetSources(map_, &document_);

    if (!coefficients::GetISModelProperties(document_, coefficients::StoreLocation({workFolder_, kind_}).ReadPath())) {
      prompts_.Message("Failed To Load XML - verify the file 'isprops.xml' is located in the " +
                           workFolder_.string() + kPathSeparator + "etc folder.",
                       ui::MessageStyle{ui::Buttons::OkCancel, ui::Icon::Critical}, "");
      return false;
    }
    FillLayerLists();
    coefficients::LoadLCTypeCombobox(lcTypes_, document_);
    lcTypes_.SetSelectedIndex(0);  // a store without sets fails here
    lcUnits_.AddItem(texts::kMeters);
    lcUnits_.AddItem(texts::kFeet);
    // The map's unit is only a first guess. SelectGridUnits follows so that the unit of the grid's
    // own coordinate system overrides it, and it has to be called here because any earlier call,
    // made while the grid box was filling, found no units to choose from.
    SetDefaultLCUnits();
    SelectGridUnits();
    // Last, once the lists are filled and the defaults set, so that a kept choice has an item to
    // match and replaces the default.
    RestoreChoices();
    return true;
  } catch (...) {
    // Loading ends quietly: the dialog is not shown.
    ErrorHandling::ClearFormattedFlag();
    return false;
  }
}

// Both layer lists get the Run switch so that they can turn the button on or off. The analysis
// layers are filled before the fields, which are read from the layer then chosen.
void frmISParams::FillLayerLists() {
  RunButtonSwitch runButton = [this](bool enabled) { SetRunEnabled(enabled); };
  lcThemes_.Fill(*map_, runButton);
  analysisThemes_.Fill(*map_, runButton);
  ReloadAnalysisFields();
  FillImperviousGrids();
}

void frmISParams::FillImperviousGrids() {
  // Read before clear(), which would lose it. On the first fill it is empty and matches the empty
  // item.
  const QString chosen = cboImpervious_->currentText();
  cboImpervious_->clear();
  cboImpervious_->addItem(QString());  // none: nothing measured
  for (int i = 0; i < map_->LayerCount(); ++i) {
    if (host::RasterLayerPtr grid = host::AsRasterLayer(map_->Layer(i)))
      cboImpervious_->addItem(QString::fromStdString(grid->Name()));
  }
  // findText gives -1 when the grid has left the map, and max turns that into 0, the empty item.
  // So a removed grid means nothing is measured, rather than another grid being picked in its
  // place.
  cboImpervious_->setCurrentIndex(std::max(0, cboImpervious_->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive)));
}

void frmISParams::RefreshLayerLists() {
  RunButtonSwitch runButton = [this](bool enabled) { SetRunEnabled(enabled); };
  // The layer and field are noted before the refill, because ReloadAnalysisFields below clears the
  // field choice. The layer is held as an object and not by name, so a renamed layer is still
  // recognised as the same one.
  const host::LayerPtr analysisLayer = analysisThemes_.Chosen();
  const QString field = cboAnalysisUnit_->currentText();
  lcThemes_.Refill(*map_, runButton);
  analysisThemes_.Refill(*map_, runButton);
  ReloadAnalysisFields();
  FillImperviousGrids();
  // The field is chosen again only if its layer is still the chosen one; a field of the same name
  // in another layer would be a different choice. If the layer no longer has the field, findText
  // gives -1 and the box shows no choice.
  if (analysisLayer && analysisThemes_.Chosen() == analysisLayer) {
    cboAnalysisUnit_->setCurrentIndex(cboAnalysisUnit_->findText(field, Qt::MatchExactly | Qt::MatchCaseSensitive));
  }
  fraDSMain_->RefreshLayers();
  if (density_) density_->RefreshLayers();
}

void frmISParams::ReloadAnalysisFields() {
  // Without a chosen layer the name is empty, and the field list is loaded for that instead of for
  // stale text.
  std::string layer = cboAnalysisTheme_->currentIndex() < 0 ? std::string() : cboAnalysisTheme_->currentText().toStdString();
  LoadFldsCombobox(analysisUnits_, layer, *map_, kAnalysisMode);
  // No field is preselected: the user has to pick one, unless the caller puts an earlier choice
  // back.
  analysisUnits_.SetSelectedIndex(-1);
  // Notes which position the fields were loaded for; cboAnalysisTheme_Click compares against it.
  previousAnalysisPosition_ = static_cast<std::int16_t>(cboAnalysisTheme_->currentIndex());
}

void frmISParams::SetDefaultLCUnits() {
  Reporting({"SetDefaultLCUnits", kModelUtilModule}, [&] {
    host::MapUnits units = map_->Units();
    const char* wanted = units == host::MapUnits::Feet     ? texts::kFeet
                         : units == host::MapUnits::Meters ? texts::kMeters
                                                           : nullptr;
    // A map in any other unit, or in none, leaves the current choice as it is.
    if (!wanted) return;
    for (int i = 0; i < cboLCUnits_->count(); ++i) {
      if (cboLCUnits_->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) cboLCUnits_->setCurrentIndex(i);
    }
  });
}

// Runs at load and on each change of the grid. Without a grid, a raster or a known unit it changes
// nothing, so the map's unit or the user's own choice stands.
void frmISParams::SelectGridUnits() {
  Reporting({"SelectGridUnits", kModelUtilModule}, [&] {
    if (!map_ || cboLCTheme_->currentIndex() < 0) return;
    host::RasterLayerPtr grid = host::AsRasterLayer(engine::FindLayer(cboLCTheme_->currentText().toStdString(), *map_));
    if (!grid || !grid->Raster()) return;
    // A run in any other unit would be refused: its areas would be wrong.
    if (std::optional<std::string> units = host::UnitsTextOf(grid->Raster()->GetSpatialReference())) {
      const int position = cboLCUnits_->findText(QString::fromStdString(*units));
      // A unit the box doesn't offer gives -1 and is passed over, since setting -1 would clear the
      // choice.
      if (position >= 0) cboLCUnits_->setCurrentIndex(position);
    }
  });
}

void frmISParams::SetRunEnabled(bool enabled) { cmdISRun_->setEnabled(enabled); }

void frmISParams::cboAnalysisTheme_Click() {
  Reporting({"cboAnalysisTheme_Click", texts::kParamsModule}, [&] {
    if (!map_) return;
    // The same position means the fields are already loaded; loading them again would throw away
    // the field the user chose.
    if (cboAnalysisTheme_->currentIndex() == previousAnalysisPosition_) return;
    ReloadAnalysisFields();
  });
}

// The event arguments aren't needed, because a refresh reads the whole map again. The handlers
// below all do that same refresh and differ only in the name they give to an error.
void frmISParams::ItemAdded(host::ILayer&) { m_pActiveViewEvents_ItemAdded(); }
void frmISParams::ItemDeleted(host::ILayer&) { m_pActiveViewEvents_ItemDeleted(); }
void frmISParams::ItemReordered(host::ILayer&, int) { m_pActiveViewEvents_ItemReordered(); }
void frmISParams::ItemRenamed(host::ILayer&, const std::string&) { m_pActiveViewEvents_ItemRenamed(); }
void frmISParams::OpenDocument() { DocumentEvents_OpenDocument(); }

void frmISParams::m_pActiveViewEvents_ItemAdded() {
  FromHost("m_pActiveViewEvents_ItemAdded", [&] { RefreshLayerLists(); });
}

void frmISParams::m_pActiveViewEvents_ItemDeleted() {
  FromHost("m_pActiveViewEvents_ItemDeleted", [&] { RefreshLayerLists(); });
}

void frmISParams::m_pActiveViewEvents_ItemReordered() {
  FromHost("m_pActiveViewEvents_ItemReordered", [&] { RefreshLayerLists(); });
}

void frmISParams::m_pActiveViewEvents_ItemRenamed() {
  FromHost("m_pActiveViewEvents_ItemRenamed", [&] { RefreshLayerLists(); });
}

void frmISParams::DocumentEvents_OpenDocument() {
  FromHost("DocumentEvents_OpenDocument", [&] { RefreshLayerLists(); });
}

void frmISParams::optPopDensity_MouseUp(int index) {
  Reporting({"optPopDensity_MouseUp", texts::kParamsModule}, [&] {
    // Index 3 is Calculate, the one option that needs a density layer, a field and limits; the
    // other three open nothing.
    if (index == 3) ShowDensityModal(this);
  });
}

// Makes the density dialog on first use and again if the earlier one was destroyed, which the
// QPointer shows as null. As a child of this dialog it is destroyed along with it.
frmISPDensity& frmISParams::DensityForm() {
  if (!density_) {
    density_ = new frmISPDensity(application_, prompts_, [this](bool enabled) { SetRunEnabled(enabled); }, this);
    // Made afresh, it starts from the kept choices.
    density_->Choose(kept_.densityLayer, kept_.densityField, kept_.densityHigh, kept_.densityLow);
  }
  return *density_;
}

void frmISParams::ShowDensityModal(QWidget* owner) {
  frmISPDensity& form = DensityForm();
  // Modal without a nested event loop: the caller's handler ends, the
  // dialog keeps the rest of the application waiting until it goes.
  form.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  // show() has no effect on a form that is already open, so raise() and activateWindow() bring
  // that one to the front.
  form.show();
  form.raise();
  form.activateWindow();
}

void frmISParams::txtOutputTheme_Validate() {
  Reporting({"txtOutputTheme_Validate", texts::kParamsModule}, [&] {
    // Only a shared installation passes the user's output folder; a private one passes an empty
    // string.
    std::optional<OutputChoice> choice =
        AcceptOutputText(txtOutputTheme_->text().toStdString(), workFolder_.string(), environment_,
                         kind_ == InstallationKind::Shared ? UserOutputFolder(environment_) : std::string());
    // Refused text empties the box, but the folder, file and layer name accepted earlier stay as
    // they were.
    if (!choice) {
      txtOutputTheme_->clear();
      return;
    }
    txtOutputTheme_->setText(QString::fromStdString(choice->boxText));
    // Accepting an output renames the layer after it, replacing any name typed before; a name of
    // the user's own has to be entered afterwards.
    txtThemeName_->setText(QString::fromStdString(choice->themeName));
    // The positions and the layer count are noted as they stood when this output was accepted; a
    // refused text leaves the earlier ones.
    savedAnalysisPosition_ = static_cast<std::int16_t>(cboAnalysisTheme_->currentIndex());
    savedLCPosition_ = static_cast<std::int16_t>(cboLCTheme_->currentIndex());
    savedUnitPosition_ = static_cast<std::int16_t>(cboAnalysisUnit_->currentIndex());
    savedLayerCount_ = static_cast<std::int16_t>(map_->LayerCount());
    outputFileName_ = choice->fileName;
    outputFolder_ = choice->folder;
    if (!choice->message.empty()) {
      prompts_.Message(choice->message, ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Information},
                       texts::kOutputLocationTitle);
    }
    outputLayerName_ = txtThemeName_->text().toStdString();
  });
}

void frmISParams::txtThemeName_LostFocus() {
  Reporting({"txtThemeName_LostFocus", texts::kParamsModule},
            [&] { outputLayerName_ = txtThemeName_->text().toStdString(); });
}

void frmISParams::cmdOutputBrowse_Click() {
  Reporting({"cmdOutputBrowse_Click", texts::kParamsModule}, [&] {
    ui::FileDialogOptions options;
    options.title = texts::kBrowseTitle;
    options.filter = texts::kBrowseFilter;
    options.filterIndex = 1;
    options.defaultExtension = ".shp";
    options.overwritePrompt = true;
    options.hideReadOnly = true;
    std::string path = prompts_.SaveFile(options);
    // A cancelled file dialog also writes to the box: the cancel text replaces whatever stood
    // there.
    txtOutputTheme_->setText(path.empty() ? QString(texts::kBrowseCancelled) : QString::fromStdString(path).trimmed());
    // Moving focus to the box has two effects. If the button had focus, it loses it for a reason
    // that LeavesForControl accepts, so the layer name is filled in; and the path is validated
    // later, when the user leaves the box.
    txtOutputTheme_->setFocus(Qt::OtherFocusReason);
  });
}

void frmISParams::cmdOutputBrowse_LostFocus() {
  // Only the visible name changes here. outputLayerName_ follows when the output is accepted or
  // the name box is left.
  Reporting({"cmdOutputBrowse_LostFocus", texts::kParamsModule},
            [&] { txtThemeName_->setText(QString::fromStdString(ThemeNameOf(txtOutputTheme_->text().toStdString()))); });
}

void frmISParams::cmdISQuit_Click() {
  Reporting({"cmdISQuit_Click", texts::kParamsModule}, [&] {
    if (density_) density_->close();
    // Goes through closeEvent, so quitting by this button and closing the window save and
    // unsubscribe alike.
    close();
  });
}

void frmISParams::cmdISHelp_Click() {
  Reporting({"cmdISHelp_Click", texts::kParamsModule}, [&] {
    // A help function that was set takes precedence, and the dialog then never makes a browser of
    // its own.
    if (showHelp_) {
      showHelp_();
      return;
    }
    if (!help_) {
      help_ = new viewers::frmHelpBrowser2(workFolder_, prompts_, this);
      help_->setWindowFlag(Qt::Window);
      // Closing the browser deletes it and the QPointer turns null, so the next click on Help
      // makes a new one instead of using a dead pointer.
      help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    help_->show();
    help_->raise();
  });
}

// Only observes: the result comes from QWidget's own filter, so the watched controls still get
// their events and behave as usual.
bool frmISParams::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtOutputTheme_ && LeavesForControl(*event)) txtOutputTheme_Validate();
  if (watched == txtThemeName_ && LeavesForControl(*event)) txtThemeName_LostFocus();
  if (watched == cmdOutputBrowse_ && LeavesForControl(*event)) cmdOutputBrowse_LostFocus();
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int i = 0; i < static_cast<int>(optPopDensity_.size()); ++i) {
      if (watched != optPopDensity_[static_cast<std::size_t>(i)]) continue;
      auto* option = optPopDensity_[static_cast<std::size_t>(i)];
      // A release outside the button is no click in Qt: the option isn't selected, so its handler
      // must not run either.
      if (!option->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) break;
      // After the button has taken the release and selected itself.
      QMetaObject::invokeMethod(this, [this, i] { optPopDensity_MouseUp(i); }, Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmISParams::closeEvent(QCloseEvent* event) {
  // Saved while the density dialog is still open, since its values belong to the choices. A dialog
  // that failed to load is skipped, because its empty lists would overwrite what was kept.
  if (loaded_) RememberChoices();
  // A closed dialog may live on as an object and must not go on refreshing its lists. Only
  // Form_Load subscribes, so showing the same object again would not bring the events back.
  mapEvents_.Reset();
  documentEvents_.Reset();
  if (density_) density_->close();
  event->accept();
}

}  // namespace quaro::setup
