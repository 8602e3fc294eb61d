#pragma once

// The About box: the tool's name, version, description and credits.

#include <QWidget>

#include "viewers/about_settings.h"

class QLabel;
class QPushButton;

namespace quaro::viewers {

class frmISAbout : public QWidget {
  Q_OBJECT

 public:
  frmISAbout(Version version, AboutSettings settings = {}, QWidget* parent = nullptr);

 private:
  void Form_Load();
  void cmdOK_Click();

  Version version_;
  AboutSettings settings_;
  QLabel* picIcon_;
  QLabel* lblTitle_;
  QLabel* lblVersion_;
  QLabel* lblDescription_;
  QLabel* lblDisclaimer_;
  QPushButton* cmdOK_;
};

}  // namespace quaro::viewers
