#pragma once

// The help browser: shows the installation's help page, or says that it is
// missing and stays open and empty.

#include <QWidget>
#include <filesystem>

class QPushButton;
class QTextBrowser;

namespace quaro::ui {
class Prompts;
}

namespace quaro::viewers {

class frmHelpBrowser2 : public QWidget {
  Q_OBJECT

 public:
  // Loads the page at once; a missing page is told through prompts.
  frmHelpBrowser2(std::filesystem::path installationFolder, ui::Prompts& prompts, QWidget* parent = nullptr);

  static std::filesystem::path HelpPagePath(const std::filesystem::path& installationFolder);
  static std::string MissingPageText(const std::filesystem::path& helpPage);

  QTextBrowser* Browser() const { return brwHelpPage_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Form_Load();
  void Form_Resize();
  void cmdClose_Click();

  std::filesystem::path installationFolder_;
  ui::Prompts& prompts_;
  QTextBrowser* brwHelpPage_;
  QPushButton* cmdClose_;
};

}  // namespace quaro::viewers
