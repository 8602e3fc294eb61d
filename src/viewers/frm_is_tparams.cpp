/*
 * Shows the text reports that lie beside the focus map's layers, one at a time. Becoming the
 * active window leads through Activate and Form_Activate to ListParamLayers, whose result fills a
 * combo box of names and a hidden list of folders, row for row. cboSelLayers_Click joins the two
 * at the chosen row into a path and reads that file. A rename in the map runs the same listing,
 * then goes back to the layer shown before. The map subscription is taken in the constructor and
 * dropped on close.
 */
#include "viewers/frm_is_tparams.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "errors/trap.h"
#include "ui/prompts.h"
#include "ui/qt/window_keys.h"
#include "util/error.h"

namespace quaro::viewers {

namespace {

constexpr char kSeparator = '/';

bool IsFile(const std::string& path) {
  // With an error code given, a path that can't be queried yields false instead of an exception,
  // so one bad layer doesn't end the listing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error(errc::kFileNotFound, kErrorSource, "File not found: " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

frmISTParams::frmISTParams(host::IApplication& application, std::string fileType, ui::Prompts& prompts,
                           QWidget* parent)
    : QWidget(parent),
      application_(application),
      fileType_(std::move(fileType)),
      prompts_(prompts),
      lblSelLayer_(new QLabel("Select a &Layer:", this)),
      cboSelLayers_(new QComboBox(this)),
      lstSelLayers_(new QListWidget(this)),
      txtTParams_(new QPlainTextEdit(this)),
      cmdClose_(new QPushButton("&Close", this)) {
  setObjectName("frmISTParams");
  lblSelLayer_->setObjectName("lblSelLayer");
  cboSelLayers_->setObjectName("cboSelLayers");
  lstSelLayers_->setObjectName("lstSelLayers");
  txtTParams_->setObjectName("txtTParams");
  cmdClose_->setObjectName("cmdClose");
  lstSelLayers_->hide();
  txtTParams_->setReadOnly(true);
  txtTParams_->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtTParams_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtTParams_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* top = new QHBoxLayout;
  top->setObjectName("laySelLayer");
  top->addWidget(lblSelLayer_);
  top->addWidget(cboSelLayers_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setObjectName("layClose");
  bottom->addStretch();
  bottom->addWidget(cmdClose_);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("layTParams");
  layout->addLayout(top);
  layout->addWidget(txtTParams_, 1);
  layout->addLayout(bottom);
  resize(640, 480);
  SetFileType(fileType_);

  // This signal comes only from a choice by the user, so code that sets the index has to call
  // cboSelLayers_Click itself.
  connect(cboSelLayers_, &QComboBox::activated, this, [this] { cboSelLayers_Click(); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
  lblSelLayer_->setBuddy(cboSelLayers_);
  new ui::WindowKeys(*this, cmdClose_, cmdClose_);
  ShieldHostCall([&] {
    if (host::MapPtr map = application_.Document().FocusMap()) mapEvents_ = map->Subscribe(*this);
  });
}

void frmISTParams::SetFileType(std::string fileType) {
  fileType_ = std::move(fileType);
  setWindowTitle(fileType_ == "met" ? "QUARO Metadata" : "QUARO Parameters");
}

std::optional<std::vector<ParamLayer>> frmISTParams::ListParamLayers(const std::string& fileType) {
  try {
    std::vector<ParamLayer> found;
    host::MapPtr map = application_.Document().FocusMap();
    // Thrown inside the try, so a missing map ends in the two boxes and nullopt below like other
    // errors.
    if (!map) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    for (int i = 0; i < map->LayerCount(); ++i) {
      host::FeatureLayerPtr layer = host::AsFeatureLayer(map->Layer(i));
      if (!layer) continue;
      host::FeatureClassPtr featureClass = layer->FeatureClass();
      if (!featureClass) continue;
      std::string folder = featureClass->WorkspacePath();
      // A workspace of /data becomes /data/, so with layer roads and type prm the file looked for
      // is /data/roads.prm. The folder is kept with its separator because cboSelLayers_Click
      // builds the path the same way.
      if (folder.empty() || folder.back() != kSeparator) folder += kSeparator;
      if (IsFile(folder + layer->Name() + "." + fileType)) found.push_back({layer->Name(), folder});
    }
    return found;
  } catch (...) {
    // This listing tells its errors in two plain boxes instead of the report.
    Error error = detail::CurrentError();
    prompts_.Message(error.description() + " " + std::to_string(error.number()), 0, "");
    prompts_.Message(ErrorLineText(0), 0, "");
    return std::nullopt;
  }
}

void frmISTParams::Activate() {
  // A failing listing would otherwise start again each time its own error box closes and gives the
  // window back the focus.
  if (activating_) return;
  activating_ = true;
  ShieldHostCall([&] { Form_Activate(); });
  activating_ = false;
}

void frmISTParams::Form_Activate() {
  Propagating({"Form_Activate", kTParamsModule}, [&] {
    cboSelLayers_->clear();
    lstSelLayers_->clear();
    std::optional<std::vector<ParamLayer>> layers = ListParamLayers(fileType_);
    // ListParamLayers has already told its error; this second one ends the refill with both lists
    // left empty.
    if (!layers) throw Error(errc::kObjectNotSet, kErrorSource, "Object variable or With block variable not set");
    if (layers->empty()) {
      // Hidden first, so the rename handler, which tests isVisible after listing anew, stops
      // there. On this path paramLayers_ still holds the previous listing.
      hide();
      const bool metadata = fileType_ == "met";
      prompts_.Message(metadata ? "There are no layers with an associated \"Metadata\" file."
                                : "There are no layers with an associated \"Parameters\" file.",
                       0, metadata ? "No Metadata Files" : "No Parameter Files");
      close();
      return;
    }
    paramLayers_ = std::move(*layers);
    for (const ParamLayer& layer : paramLayers_) {
      cboSelLayers_->addItem(QString::fromStdString(layer.name));
      lstSelLayers_->addItem(QString::fromStdString(layer.folder));
    }
    cboSelLayers_->setCurrentIndex(0);
    cboSelLayers_Click();
  });
}

void frmISTParams::cboSelLayers_Click() {
  Reporting({"cboSelLayers_Click", kTParamsModule}, [&] {
    const int position = cboSelLayers_->currentIndex();
    lstSelLayers_->setCurrentRow(position);
    if (position < 0) return;
    const std::string name = cboSelLayers_->currentText().toStdString();
    const std::string path = lstSelLayers_->currentItem()->text().toStdString() + name + "." + fileType_;
    // When the file can't be opened, ReadWhole throws before the text or the title changes, so
    // both stay as they were.
    txtTParams_->setPlainText(QString::fromUtf8(ReadWhole(path)));
    setWindowTitle(QString::fromStdString((fileType_ == "met" ? "QUARO Metadata for " : "QUARO Parameters for ") +
                                          name + ".shp"));
  });
}

void frmISTParams::cmdClose_Click() {
  Reporting({"cmdClose_Click", kTParamsModule}, [&] { close(); });
}

void frmISTParams::ItemRenamed(host::ILayer& layer, const std::string& oldName) {
  m_pActiveViewEvents_ItemRenamed(layer.Name(), oldName);
}

void frmISTParams::m_pActiveViewEvents_ItemRenamed(const std::string& newName, const std::string& oldName) {
  ShieldHostCall([&] {
    Propagating({"m_pActiveViewEvents_ItemRenamed", kTParamsModule}, [&] {
      // Listed only while shown: a hidden viewer lists when it comes forward.
      if (!isVisible() || cboSelLayers_->currentIndex() < 0) return;
      // Name and folder are taken now because Form_Activate clears both lists.
      std::string shown = cboSelLayers_->currentText().toStdString();
      const std::string folder = lstSelLayers_->currentItem() ? lstSelLayers_->currentItem()->text().toStdString() : "";
      // When the shown layer roads becomes streets, streets is looked for in the new listing; the
      // rename of another layer leaves the name sought unchanged.
      if (shown == oldName) shown = newName;
      Form_Activate();
      if (!isVisible()) return;
      // The folder counts as well, since layers of the same name can come from different folders.
      // A layer without a report under its new name isn't found, and the first one, already shown
      // by Form_Activate, stays.
      const auto kept = std::find(paramLayers_.begin(), paramLayers_.end(), ParamLayer{shown, folder});
      const int position = static_cast<int>(kept - paramLayers_.begin());
      if (kept == paramLayers_.end() || position == cboSelLayers_->currentIndex()) return;
      cboSelLayers_->setCurrentIndex(position);
      cboSelLayers_Click();
    });
  });
}

void frmISTParams::closeEvent(QCloseEvent* event) {
  mapEvents_.Reset();
  QWidget::closeEvent(event);
}

void frmISTParams::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The event comes on losing activation too, where isActiveWindow is false and nothing is listed.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

}  // namespace quaro::viewers
