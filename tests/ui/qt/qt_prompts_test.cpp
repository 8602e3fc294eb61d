/*
 * Tests the Qt dialogs in two ways. Boxes and file dialogs from MakeMessageBox and MakeFileDialog
 * are not shown; their properties are read back directly. Calls on QtPrompts block until their
 * dialog closes, so those tests first arm WhenModalAppears, whose timer fires inside the dialog's
 * event loop and clicks or types in the user's place. Arming it after the call would leave the
 * test waiting at the open dialog.
 */
#include "ui/qt/qt_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/qt/qt_prompt_parts.h"

namespace quaro::ui {
namespace {

// One row of the style table: a numeric style code and the buttons, icon and default button that
// the box built from it has to show.
struct StyleCase {
  int code;
  QMessageBox::StandardButtons buttons;
  QMessageBox::Icon icon;
  QMessageBox::StandardButton defaultButton;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing row by
// its code; without it the struct would be printed as raw bytes.
void PrintTo(const StyleCase& c, std::ostream* out) { *out << "style " << c.code; }

class MessageBoxStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MessageBoxStyleTest, BoxHasButtonsIconAndDefaultOfTheStyle) {
  const StyleCase& c = GetParam();
  auto box = MakeMessageBox("text", MessageStyle::FromCode(c.code), "Title", nullptr);
  EXPECT_EQ(box->standardButtons(), c.buttons);
  EXPECT_EQ(box->icon(), c.icon);
  // defaultButton() returns a QPushButton pointer and button() a QAbstractButton pointer; the cast
  // brings both to the base type so that they compare as the same object.
  EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(c.defaultButton));
}

// A code is a sum of a button set, 0 to 5, and an icon, a multiple of 16. So 36 is 32 + 4, a
// question with Yes and No, and 49 is 48 + 1, a warning with OK and Cancel. In these rows the
// default is the first button of the set.
INSTANTIATE_TEST_SUITE_P(
    Codes, MessageBoxStyleTest,
    ::testing::Values(StyleCase{0, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok},
                      StyleCase{1, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Ok},
                      StyleCase{2, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
                                QMessageBox::Abort},
                      StyleCase{3, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoIcon,
                                QMessageBox::Yes},
                      StyleCase{4, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon, QMessageBox::Yes},
                      StyleCase{5, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Retry},
                      StyleCase{16, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok},
                      StyleCase{17, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Ok},
                      StyleCase{36, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::Yes},
                      StyleCase{49, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Ok},
                      StyleCase{64, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok}));

TEST(MessageBoxTextTest, TitleDefaultsToCaptionAndTextIsPlainWithLineBreaks) {
  auto box = MakeMessageBox("Layer <b>x</b>\rmissing\r\nnow", MessageStyle::FromCode(48), "", nullptr);
  EXPECT_EQ(box->windowTitle().toStdString(), kDefaultCaption);
  EXPECT_EQ(box->text().toStdString(), "Layer <b>x</b>\nmissing\nnow");
  // With Qt's automatic format the <b> tags could be taken for rich text and vanish from a layer
  // name; plain text shows them as typed.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(MakeMessageBox("t", MessageStyle{}, "Run", nullptr)->windowTitle(), "Run");
}

TEST(AnswerOfTest, MapsButtonsAndFallsBackToSafeAnswer) {
  EXPECT_EQ(AnswerOf(QMessageBox::Yes, Buttons::YesNo), Answer::Yes);
  EXPECT_EQ(AnswerOf(QMessageBox::Ignore, Buttons::AbortRetryIgnore), Answer::Ignore);
  // NoButton is what is left when no button was chosen, so the answer comes from the button set:
  // Cancel here, and Ok for a box that has nothing else.
  EXPECT_EQ(AnswerOf(QMessageBox::NoButton, Buttons::YesNoCancel), Answer::Cancel);
  EXPECT_EQ(AnswerOf(QMessageBox::NoButton, Buttons::Ok), Answer::Ok);
}

// Runs `act` on the first modal dialog that appears, from the event loop
// that the dialog's exec() runs.
void WhenModalAppears(std::function<void(QWidget&)> act) {
  // The timer belongs to the application because this function returns before the dialog exists.
  // It fires every 10 ms until a modal widget is active.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before `act` runs, so that a further event loop started by `act` can't set it off
      // a second time. It is deleted later, not at once, because its own signal is still being
      // delivered.
      timer->stop();
      timer->deleteLater();
      act(*modal);
    }
  });
  timer->start(10);
}

TEST(QtPromptsTest, ShownBoxReturnsTheClickedButton) {
  QtPrompts prompts;
  QString title;
  QMessageBox::StandardButtons buttons;
  WhenModalAppears([&](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    buttons = box->standardButtons();
    box->button(QMessageBox::No)->click();
  });
  // 35 is 32 + 3: a question with Yes, No and Cancel, as the buttons read inside the lambda
  // confirm.
  EXPECT_EQ(prompts.Message("Replace the set?", 35, "Store"), Answer::No);
  EXPECT_EQ(title, "Store");
  EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST(QtPromptsTest, NamedButtonsSayWhatTheyDoAndAnswerAsTheButtonsTheyStandFor) {
  QtPrompts prompts;
  for (const auto& [clicked, answer] : {std::pair{"&Reload", Answer::Yes}, std::pair{"&Overwrite", Answer::No},
                                        std::pair{"&Cancel", Answer::Cancel}}) {
    QStringList captions;
    // `clicked` is a structured binding, which C++17 lambdas can't capture; the init capture makes
    // an ordinary variable of it.
    WhenModalAppears([&, clicked = clicked](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      ASSERT_NE(box, nullptr);
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        captions << button->text();
        if (button->text() == clicked) chosen = button;
      }
      ASSERT_NE(chosen, nullptr);
      chosen->click();
    });
    // 51 is 48 + 3, so the three captions stand for Yes, No and Cancel in that order, and the
    // answer is given in those terms.
    EXPECT_EQ(prompts.Ask("The store changed.", MessageStyle::FromCode(51), "", {"&Reload", "&Overwrite", "&Cancel"}),
              answer)
        << clicked;
    // Sorted because the order in which the box lists its buttons is of no interest here, just
    // their captions.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"&Cancel", "&Overwrite", "&Reload"}));
  }
}

TEST(QtPromptsTest, InputBoxGivesTextOnOkAndEmptyOnCancel) {
  QtPrompts prompts;
  WhenModalAppears([](QWidget& modal) {
    auto* dialog = qobject_cast<QInputDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textValue(), "Suggested");
    dialog->setTextValue("Urban 2001");
    dialog->accept();
  });
  EXPECT_EQ(prompts.Input("Name of the new set", "", "Suggested"), "Urban 2001");
  WhenModalAppears([](QWidget& modal) { qobject_cast<QDialog*>(&modal)->reject(); });
  // A cancelled box gives the empty string even though "Suggested" was filled in, so callers can't
  // tell it from OK on an empty text.
  EXPECT_EQ(prompts.Input("Name of the new set", "", "Suggested"), "");
}

TEST(QtFileDialogTest, FiltersConvertToQtForm) {
  // Semicolons between patterns become blanks, and a caption without a pattern group gets one:
  // "All files" becomes "All files (*.*)".
  EXPECT_EQ(QtNameFilters("Text (*.txt;*.csv)|*.txt;*.csv|All files|*.*"),
            (QStringList{"Text (*.txt *.csv)", "All files (*.*)"}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(QtFileDialogTest, DialogTakesFilterIndexSuffixAndChecks) {
  FileDialogOptions options;
  options.title = "Export";
  options.filter = "XML (*.xml)|*.xml|Text (*.txt)|*.txt";
  // The index counts from 1, so 2 picks the text filter.
  options.filterIndex = 2;
  options.defaultExtension = ".txt";
  options.overwritePrompt = true;
  auto save = MakeFileDialog(options, true, nullptr);
  EXPECT_EQ(save->windowTitle(), "Export");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save->nameFilters(), (QStringList{"XML (*.xml)", "Text (*.txt)"}));
  EXPECT_EQ(save->selectedNameFilter(), "Text (*.txt)");
  // Qt keeps the suffix without its leading dot.
  EXPECT_EQ(save->defaultSuffix(), "txt");
  EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));

  options.title.clear();
  options.filterIndex = 9;  // out of range: the first filter
  options.fileMustExist = true;
  options.overwritePrompt = false;
  auto open = MakeFileDialog(options, false, nullptr);
  EXPECT_EQ(open->windowTitle().toStdString(), kDefaultCaption);
  EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(open->selectedNameFilter(), "XML (*.xml)");
  // The Qt option is the reverse of overwritePrompt: prompt off means DontConfirmOverwrite on.
  EXPECT_TRUE(open->testOption(QFileDialog::DontConfirmOverwrite));
}

// A name typed without an extension takes the chosen filter's: the output
// browser offers shapefiles and GeoPackages.
TEST(QtFileDialogTest, SaveDialogSuffixFollowsTheChosenFilter) {
  FileDialogOptions options;
  options.filter = "Shapefile (*.shp)|*.shp|GeoPackage (*.gpkg)|*.gpkg|All files|*.*";
  options.defaultExtension = ".shp";
  auto save = MakeFileDialog(options, true, nullptr);
  EXPECT_EQ(save->defaultSuffix(), "shp");
  // Emitted by hand to stand for the user's choice in the filter list, since the dialog is not
  // shown.
  emit save->filterSelected("GeoPackage (*.gpkg)");
  EXPECT_EQ(save->defaultSuffix(), "gpkg");
  emit save->filterSelected("All files (*.*)");  // no one extension: the last one stays
  EXPECT_EQ(save->defaultSuffix(), "gpkg");
  emit save->filterSelected("Shapefile (*.shp)");
  EXPECT_EQ(save->defaultSuffix(), "shp");

  // Without a default extension of its own, a dialog adds none.
  options.defaultExtension.clear();
  auto plain = MakeFileDialog(options, true, nullptr);
  emit plain->filterSelected("GeoPackage (*.gpkg)");
  EXPECT_EQ(plain->defaultSuffix(), "");
}

}  // namespace
}  // namespace quaro::ui
