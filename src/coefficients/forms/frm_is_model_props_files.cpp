// Import..., Calibrate..., Export... and Merge...: settle unsaved changes, choose the
// file, then hand over to the coefficient file routines.

#include <QComboBox>
#include <QPushButton>

#include "coefficients/coefficient_text.h"
#include "coefficients/forms/blank_trim.h"
#include "coefficients/forms/editor_texts.h"
#include "coefficients/forms/frm_calibrate.h"
#include "coefficients/forms/frm_is_model_props.h"
#include "errors/trap.h"
#include "ui/prompts.h"

namespace quaro::coefficients::forms {
namespace {

// Import and Merge share these options because both read a file that has to exist already; only
// the filter and the title differ.
ui::FileDialogOptions OpenOptions(const char* filter, const char* title) {
  ui::FileDialogOptions options;
  options.filter = filter;
  options.title = title;
  options.fileMustExist = true;
  options.hideReadOnly = true;
  return options;
}

// Called by the window framework: an error ends here without a report.
template <class Body>
void FromButton(const char* name, Body&& body) {
  // Propagating runs inside ShieldHostCall, so an error leaving the body meets the named trap
  // first and is stopped at the outer one.
  ShieldHostCall([&] { Propagating({name, texts::kEditorModule}, std::forward<Body>(body)); });
}

}  // namespace

void frmISModelProps::cmdImport_Click() {
  FromButton("cmdImport_Click", [&] {
    if (!AskToSaveBefore(texts::kImportQuestion)) return;
    std::string path = TrimBlanks(prompts_.OpenFile(OpenOptions(texts::kTextFilter, texts::kImportDialogTitle)));
    // A path that is empty or only blanks ends the import. The order of the test matters: the
    // target store is asked for only once there is a path.
    if (path.empty() || !TargetStoreForChange()) return;
    ImportCoeffsFromFile(prompts_, document_, path, store_,
                         [this](const std::string& name) { list_.AddItem(name, 0); });
  });
}

void frmISModelProps::SetCalibration(CalibrationAccess access) {
  // The access is moved from here, so the next line has to test calibration_ and not the
  // parameter.
  calibration_ = std::move(access);
  CmdCalibrate_->setEnabled(static_cast<bool>(calibration_.calibrate));
}

void frmISModelProps::cmdCalibrate_Click() {
  FromButton("cmdCalibrate_Click", [&] {
    if (!calibration_.calibrate) return;
    if (!AskToSaveBefore(texts::kCalibrateQuestion)) return;
    // The new set goes where every change of this window goes.
    if (!TargetStoreForChange()) return;
    // Taken before the dialog opens, because only a longer list afterwards tells that a set was
    // added. With 4 entries before and 5 after, index 4 is selected; with an unchanged count the
    // user's selection stays.
    const int before = cboLCType_->count();
    {
      // The inner scope destroys the dialog before the selection changes below.
      frmCalibrate dialog(calibration_, document_, store_, prompts_,
                          [this](const std::string& name) { list_.AddItem(name, 0); }, this);
      dialog.exec();
    }
    // The new set is shown at once; nothing in the grid is unsaved now.
    if (cboLCType_->count() > before) cboLCType_->setCurrentIndex(cboLCType_->count() - 1);
  });
}

void frmISModelProps::cmdExport_Click() {
  FromButton("cmdExport_Click", [&] {
    if (!AskToSaveBefore(texts::kExportQuestion)) return;
    ui::FileDialogOptions options;
    options.filter = texts::kTextFilter;
    options.title = texts::kExportDialogTitle;
    options.defaultExtension = texts::kExportDefaultExtension;
    options.overwritePrompt = true;
    options.hideReadOnly = true;
    std::string path = TrimBlanks(prompts_.SaveFile(options));
    if (path.empty()) return;
    // The routine gets the document and a set name, not the grid. Edits still only in the grid are
    // therefore out of its reach, which is why the save question comes first. No target store is
    // needed, since it isn't handed one.
    ExportCoeffsToFile(prompts_, document_, SelectedSetName(), path);
  });
}

void frmISModelProps::cmdMerge_Click() {
  FromButton("cmdMerge_Click", [&] {
    if (!AskToSaveBefore(texts::kMergeQuestion)) return;
    std::string path = TrimBlanks(prompts_.OpenFile(OpenOptions(texts::kMergeFilter, texts::kMergeDialogTitle)));
    // As in the import, a cancelled choice ends here before the target store is asked for.
    if (path.empty() || !TargetStoreForChange()) return;
    MergeCoeffsFromFile(prompts_, document_, path, store_,
                        [this](const std::string& name) { list_.AddItem(name, 0); });
  });
}

}  // namespace quaro::coefficients::forms
