/*
 * Shows the installation's help page in a text browser above a Close button. The constructor sets
 * up the window and then loads the page through Form_Load. Positions are set by hand, since there
 * is no Qt layout: each resize event leads to Form_Resize. The handlers run their bodies inside
 * Reporting, under their own name and the module's.
 */
#include "viewers/frm_help_browser2.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "errors/trap.h"
#include "ui/prompts.h"
#include "ui/qt/window_keys.h"
#include "viewers/twips.h"

namespace quaro::viewers {
namespace {

constexpr const char* kModule = "isHelpBrowser2";
constexpr const char* kTitle = "Quarolin Tool Help";

// Room the Close button keeps below and beside the page.
constexpr int kBrowserHeightMarginTwips = 720;
// With the 120 twips of offset at the left, 180 of these 300 remain at the right of the page.
constexpr int kBrowserWidthMarginTwips = 300;
constexpr int kBrowserOffsetTwips = 120;

}  // namespace

// prompts is kept as a reference, so it must outlive the window.
frmHelpBrowser2::frmHelpBrowser2(std::filesystem::path installationFolder, ui::Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      installationFolder_(std::move(installationFolder)),
      prompts_(prompts),
      brwHelpPage_(new QTextBrowser(this)),
      cmdClose_(new QPushButton("&Close", this)) {
  setObjectName("frmHelpBrowser2");
  setWindowTitle(kTitle);
  brwHelpPage_->setObjectName("brwHelpPage");
  brwHelpPage_->setOpenExternalLinks(true);
  cmdClose_->setObjectName("cmdClose");
  connect(cmdClose_, &QPushButton::clicked, this, &frmHelpBrowser2::cmdClose_Click);
  new ui::WindowKeys(*this, cmdClose_, cmdClose_);
  // At 900 by 1440 twips the page still gets about 600 by 720 after the margins are taken off.
  setMinimumSize(TwipsToPixelsX(3 * kBrowserWidthMarginTwips, *this),
                 TwipsToPixelsY(2 * kBrowserHeightMarginTwips, *this));
  resize(TwipsToPixelsX(9600, *this), TwipsToPixelsY(8400, *this));
  // Comes last because it needs the browser widget; a missing page is therefore reported during
  // construction, before the caller can show the window.
  Form_Load();
}

std::filesystem::path frmHelpBrowser2::HelpPagePath(const std::filesystem::path& installationFolder) {
  return installationFolder / "help" / "is_index.html";
}

std::string frmHelpBrowser2::MissingPageText(const std::filesystem::path& helpPage) {
  return "The Quarolin Tool help file (" + helpPage.string() + ") does not exist.";
}

void frmHelpBrowser2::Form_Load() {
  Reporting({"Form_Load", kModule}, [&] {
    std::filesystem::path page = HelpPagePath(installationFolder_);
    // A path that cannot be examined is treated as a missing page; the reason is dropped.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(page, ignored)) {
      // Images of the page are found beside it.
      brwHelpPage_->setSearchPaths({QString::fromStdString(page.parent_path().string())});
      brwHelpPage_->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    } else {
      prompts_.Message(MissingPageText(page), ui::MessageStyle{ui::Buttons::Ok, ui::Icon::Exclamation}, "");
    }
  });
}

void frmHelpBrowser2::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmHelpBrowser2::Form_Resize() {
  Reporting({"Form_Resize", kModule}, [&] {
    // A negative size would be invalid, so a window smaller than its margins gives an empty page.
    int width = std::max(0, this->width() - TwipsToPixelsX(kBrowserWidthMarginTwips, *this));
    int height = std::max(0, this->height() - TwipsToPixelsY(kBrowserHeightMarginTwips, *this));
    int offset = TwipsToPixelsX(kBrowserOffsetTwips, *this);
    brwHelpPage_->setGeometry(offset, offset, width, height);
    QSize button = cmdClose_->sizeHint();
    // Centres the button in the strip under the page. If the margin comes to 48 pixels and the
    // offset to 8, the strip is 40 high, and a button of 24 starts 8 below the page.
    int below = offset + height + (TwipsToPixelsY(kBrowserHeightMarginTwips, *this) - offset - button.height()) / 2;
    cmdClose_->setGeometry(offset + width - button.width(), below, button.width(), button.height());
  });
}

void frmHelpBrowser2::cmdClose_Click() {
  Reporting({"cmdClose_Click", kModule}, [&] { close(); });
}

}  // namespace quaro::viewers
