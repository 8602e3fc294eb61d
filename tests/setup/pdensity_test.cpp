/*
 * Tests the population density dialog on its own: filling its lists, mirroring the thresholds,
 * validating, and ending with OK or Cancel. The fixture adds two polygon layers to the map and
 * collects in runButton what the form passes to its callback. Choosing a layer refills the field
 * list, OK runs the validation and hides a passing form, and Settings() then hands out the values.
 * Most tests use a form owned by the fixture; the one for OK and Cancel lets the form delete
 * itself.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "setup/frm_is_pdensity.h"
#include "setup/setup_texts.h"
#include "setup_test_support.h"

namespace quaro::setup::test {
namespace {

using host::FieldType;

class PDensityTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // Each layer has at least one numeric field. NAME is text and must stay out of the field list,
    // and tracts, added last, is listed first.
    map->AddLayer(host::MakePolygonLayer("blocks", {{"NAME", FieldType::Text}, {"POP", FieldType::Integer}}));
    map->AddLayer(host::MakePolygonLayer("tracts", {{"DENS", FieldType::Double}, {"HH", FieldType::SmallInteger}}));
  }
  frmISPDensity* Open() {
    auto* form = new frmISPDensity(application, prompts, [this](bool enabled) { runButton.push_back(enabled); });
    // The form must not delete itself on closing, because the unique_ptr below owns it and would
    // delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // Opening again destroys the form of the previous call, so pointers from an earlier Open
    // become invalid.
    owned.reset(form);
    return form;
  }
  std::unique_ptr<frmISPDensity> owned;
  std::vector<bool> runButton;
};

TEST_F(PDensityTest, LoadListsNumericLayersAndTheirFieldsWithoutSelectingAField) {
  frmISPDensity* form = Open();
  EXPECT_EQ(form->windowTitle(), "Population Density Calculation");
  auto& themes = Child<QComboBox>(*form, "cboPDenTheme");
  auto& fields = Child<QComboBox>(*form, "cboPDenFld");
  EXPECT_EQ(Items(themes), (std::vector<std::string>{"tracts", "blocks"}));
  EXPECT_EQ(themes.currentIndex(), 0);
  EXPECT_EQ(Items(fields), (std::vector<std::string>{"DENS", "HH"}));
  EXPECT_EQ(fields.currentIndex(), -1);
  // Loading calls the callback exactly once, with true.
  EXPECT_EQ(runButton, std::vector<bool>{true});
  EXPECT_TRUE(reports.empty());
}

TEST_F(PDensityTest, OtherLayerRefillsFieldsAndSameLayerKeepsTheChoice) {
  frmISPDensity* form = Open();
  auto& themes = Child<QComboBox>(*form, "cboPDenTheme");
  auto& fields = Child<QComboBox>(*form, "cboPDenFld");
  fields.setCurrentIndex(1);
  // Index 0 is already current, so the list is not refilled and the second field stays selected.
  // Switching to index 1 below does refill it and drops the selection.
  themes.setCurrentIndex(0);
  EXPECT_EQ(fields.currentIndex(), 1);
  themes.setCurrentIndex(1);
  EXPECT_EQ(Items(fields), std::vector<std::string>{"POP"});
  EXPECT_EQ(fields.currentIndex(), -1);
}

TEST_F(PDensityTest, MediumBoxesMirrorTheThresholdsOnEveryKeystroke) {
  frmISPDensity* form = Open();
  auto& high = Child<QLineEdit>(*form, "txtHigh");
  auto& low = Child<QLineEdit>(*form, "txtLow");
  auto& med0 = Child<QLineEdit>(*form, "txtMed_0");
  auto& med1 = Child<QLineEdit>(*form, "txtMed_1");
  EXPECT_TRUE(med0.isReadOnly());
  EXPECT_TRUE(med1.isReadOnly());
  QTest::keyClicks(&high, "50");
  EXPECT_EQ(med0.text(), "50");
  // Deleting a character must be mirrored like typing one: 50 becomes 5 in both boxes. Clearing
  // from code has to pass through as well.
  QTest::keyClick(&high, Qt::Key_Backspace);
  EXPECT_EQ(med0.text(), "5");
  high.clear();
  EXPECT_EQ(med0.text(), "");
  QTest::keyClicks(&low, "7");
  EXPECT_EQ(med1.text(), "7");
}

TEST_F(PDensityTest, ValidationStopsAtTheFirstFailingCheckWithItsMessageAndFocus) {
  struct Case {
    const char* what;
    int layer;
    int field;
    const char* high;
    const char* low;
    const char* message;  // nullptr when every check passes
    const char* focus;
  };
  // The order of the checks shows in the rows: the first has neither layer nor field, yet the
  // layer is reported. Low must be strictly below High, so 100 and 100 fail just as 100 and 500
  // do, and both put the focus on the High box.
  const std::vector<Case> cases = {
      {"no layer", -1, -1, "500", "100", texts::kNoPDenTheme, "cboPDenTheme"},
      {"no field", 0, -1, "500", "100", texts::kNoPDenField, "cboPDenFld"},
      {"empty high", 0, 0, "", "100", texts::kNotNumeric, "txtHigh"},
      {"high abc", 0, 0, "abc", "100", texts::kNotNumeric, "txtHigh"},
      {"low abc", 0, 0, "500", "abc", texts::kNotNumeric, "txtLow"},
      {"low above high", 0, 0, "100", "500", texts::kLowNotBelowHigh, "txtHigh"},
      {"equal", 0, 0, "100", "100", texts::kLowNotBelowHigh, "txtHigh"},
      {"passes", 0, 0, "500", "100", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frmISPDensity* form = Open();
    prompts.Clear();
    // The layer has to be set before the field, since a change of layer refills the field list and
    // clears its selection.
    Child<QComboBox>(*form, "cboPDenTheme").setCurrentIndex(c.layer);
    Child<QComboBox>(*form, "cboPDenFld").setCurrentIndex(c.field);
    Child<QLineEdit>(*form, "txtHigh").setText(c.high);
    Child<QLineEdit>(*form, "txtLow").setText(c.low);
    EXPECT_EQ(form->ValidatePDenForm(), c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{c.message, 48, ""}}));
      // The form is not shown here. focusWidget() still returns the child that last received
      // setFocus(), whereas the application's focus would need an active window.
      ASSERT_NE(form->focusWidget(), nullptr);
      EXPECT_EQ(form->focusWidget()->objectName().toStdString(), c.focus);
    } else {
      EXPECT_TRUE(prompts.Messages().empty());
    }
  }
  EXPECT_EQ(std::string(texts::kLowNotBelowHigh),
            "Population density \"Low\" value must be less than the \"High\" value.");
}

TEST_F(PDensityTest, OkHidesAPassingFormWithItsValuesAndCancelUnloadsIt) {
  // Built without Open(), so the form's own delete-on-close setting stays in force and Cancel can
  // destroy it.
  QPointer<frmISPDensity> form = new frmISPDensity(application, prompts, {});
  form->show();
  Child<QComboBox>(*form, "cboPDenFld").setCurrentIndex(0);
  Child<QLineEdit>(*form, "txtHigh").setText("500");
  Child<QLineEdit>(*form, "txtLow").setText("100");
  Child<QPushButton>(*form, "cmdOK").click();
  // OK may hide the form but not delete it, because the values are read from it afterwards.
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->isVisible());
  PopDensitySettings settings = form->Settings();
  EXPECT_EQ(settings.layer, "tracts");
  EXPECT_EQ(settings.field, "DENS");
  EXPECT_EQ(settings.high, "500");
  // The medium pair was not typed: it repeats High (500) and Low (100).
  EXPECT_EQ(settings.med0, "500");
  EXPECT_EQ(settings.med1, "100");
  EXPECT_EQ(settings.low, "100");

  form->show();
  Child<QPushButton>(*form, "cmdCancel").click();
  // Runs the pending deletion, which would otherwise wait for an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
}

TEST_F(PDensityTest, MapWithoutDensityLayerReportsTheLoadAndOkNamesTheLayer) {
  auto bare = std::make_shared<host::MemoryMap>();
  bare->AddLayer(host::MakePolygonLayer("names", {{"NAME", FieldType::Text}}));
  document->SetFocusMap(bare);
  frmISPDensity* form = Open();
  // A map without a numeric field gives one error report while loading, but the form exists and
  // its empty lists can still be used.
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(Child<QComboBox>(*form, "cboPDenTheme").count(), 0);
  EXPECT_EQ(Child<QComboBox>(*form, "cboPDenFld").count(), 0);
  // With nothing to choose, validation stops at its first check, the layer.
  Child<QPushButton>(*form, "cmdOK").click();
  EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{texts::kNoPDenTheme});
}

}  // namespace
}  // namespace quaro::setup::test
