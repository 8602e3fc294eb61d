/*
 * Builds the About box and the texts it shows. The constructor creates the widgets, arranges them
 * in a grid and ends with Form_Load, which fills the labels from the stored version and settings.
 * VersionText and DisclaimerText depend on their arguments alone, so they can be used without a
 * window. The icon is painted in code and needs no image file.
 */
#include "viewers/frm_is_about.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "ui/qt/window_keys.h"

namespace quaro::viewers {
namespace {

// Pixels, shared by both wrapped labels so that their lines break at the same edge.
constexpr int kTextWidth = 400;

constexpr const char* kDescription =
    "The Quarolin Tool uses a land cover grid to estimate the impervious surface area for polygon "
    "features within a shapefile based on coefficients of imperviousness for each land cover type.";

// A small grid of land-cover cells, the darker ones sealed.
QPixmap ToolIcon() {
  // Four cells of 12 pixels make a 48 by 48 icon.
  constexpr int kCells = 4;
  constexpr int kCell = 12;
  QPixmap pixmap(kCells * kCell, kCells * kCell);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  // The shade follows row + column, which gives diagonal bands: the first row runs green, yellow,
  // red, green and the second starts with yellow.
  const QColor shades[] = {QColor(56, 168, 0), QColor(255, 255, 115), QColor(230, 0, 0)};
  for (int row = 0; row < kCells; ++row)
    for (int column = 0; column < kCells; ++column)
      painter.fillRect(column * kCell, row * kCell, kCell - 1, kCell - 1, shades[(row + column) % 3]);
  return pixmap;
}

}  // namespace

std::string VersionText(const Version& version) {
  return "Version " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.revision);
}

std::string DisclaimerText(const AboutSettings& settings) { return settings.credits + "\n\r\n" + settings.contact; }

// The child widgets get this window as parent, and Qt deletes them with it; no destructor is
// needed.
frmISAbout::frmISAbout(Version version, AboutSettings settings, QWidget* parent)
    : QWidget(parent),
      version_(version),
      settings_(std::move(settings)),
      picIcon_(new QLabel(this)),
      lblTitle_(new QLabel("Quarolin Tool", this)),
      lblVersion_(new QLabel(this)),
      lblDescription_(new QLabel(this)),
      lblDisclaimer_(new QLabel(this)),
      cmdOK_(new QPushButton("&OK", this)) {
  setObjectName("frmISAbout");
  setWindowTitle("About Quarolin Tool");
  picIcon_->setObjectName("picIcon");
  picIcon_->setPixmap(ToolIcon());
  lblTitle_->setObjectName("lblTitle");
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
  lblTitle_->setFont(titleFont);
  lblVersion_->setObjectName("lblVersion");
  // Wrapped labels of a fixed width get their full height in the layout.
  lblDescription_->setObjectName("lblDescription");
  lblDescription_->setWordWrap(true);
  lblDescription_->setFixedWidth(kTextWidth);
  lblDisclaimer_->setObjectName("lblDisclaimer");
  lblDisclaimer_->setWordWrap(true);
  lblDisclaimer_->setFixedWidth(kTextWidth);
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->setObjectName("layAbout");
  // The icon spans the title and version rows. Nothing else uses column 0, so the texts all line
  // up in column 1.
  layout->addWidget(picIcon_, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(lblTitle_, 0, 1);
  layout->addWidget(lblVersion_, 1, 1);
  layout->addWidget(lblDescription_, 2, 1);
  layout->addWidget(lblDisclaimer_, 3, 1);
  layout->addWidget(cmdOK_, 4, 1, Qt::AlignRight);
  // Ties the window to the layout's preferred size: the user cannot resize it, and it adapts when
  // Form_Load sets the longer texts.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdOK_, &QPushButton::clicked, this, &frmISAbout::cmdOK_Click);
  new ui::WindowKeys(*this, cmdOK_, cmdOK_);
  Form_Load();
}

void frmISAbout::Form_Load() {
  lblVersion_->setText(QString::fromStdString(VersionText(version_)));
  lblDescription_->setText(kDescription);
  lblDisclaimer_->setText(QString::fromStdString(DisclaimerText(settings_)));
}

// Closing only hides the box, as WA_DeleteOnClose is not set; freeing it is up to its parent or
// creator.
void frmISAbout::cmdOK_Click() { close(); }

}  // namespace quaro::viewers
