#pragma once

// The layer parameters viewer: lists the focus map's layers that have a
// ".prm" (or ".met") report beside their data and shows the chosen one.
// It lists anew every time it becomes the active window, and when a layer
// of the map is renamed, keeping the shown layer while it has its report.

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "host/application.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quaro::ui {
class Prompts;
}

namespace quaro::viewers {

inline constexpr const char* kTParamsModule = "frmISTParams";

struct ParamLayer {
  std::string name;
  std::string folder;  // ends in the path separator
  std::string stem;    // what its reports are named after (ReportStemOfData)
  bool operator==(const ParamLayer&) const = default;
};

class frmISTParams : public QWidget, private host::IActiveViewEvents {
  Q_OBJECT

 public:
  // fileType: "prm" for the parameter reports, "met" for the metadata ones.
  frmISTParams(host::IApplication& application, std::string fileType, ui::Prompts& prompts,
               QWidget* parent = nullptr);

  const std::string& FileType() const { return fileType_; }
  // Until a layer's report is shown, the title names the kind of report.
  void SetFileType(std::string fileType);

  // The top-level feature layers with a report of that kind, in map order;
  // nullopt after an error, which has been told.
  std::optional<std::vector<ParamLayer>> ListParamLayers(const std::string& fileType);

  // Lists anew and shows the first layer's report; with none found, says
  // so and closes. Runs at every activation.
  void Activate();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Activate();
  void cboSelLayers_Click();
  void cmdClose_Click();
  void ItemRenamed(host::ILayer& layer, const std::string& oldName) override;
  void m_pActiveViewEvents_ItemRenamed(const std::string& newName, const std::string& oldName);

  host::IApplication& application_;
  std::string fileType_;
  ui::Prompts& prompts_;
  std::vector<ParamLayer> paramLayers_;
  bool activating_ = false;  // boxes shown while listing activate the window again
  host::Subscription mapEvents_;

  QLabel* lblSelLayer_;
  QComboBox* cboSelLayers_;
  QListWidget* lstSelLayers_;
  QPlainTextEdit* txtTParams_;
  QPushButton* cmdClose_;
};

}  // namespace quaro::viewers
