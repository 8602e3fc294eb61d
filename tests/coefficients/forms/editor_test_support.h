#pragma once

// An installation folder with a store of three sets, the editor window on
// it with scripted prompts, a recorded error log, and typing helpers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "coefficients/forms/frm_is_model_props.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::coefficients::forms::test {

// "Set A": 3 classes; "Five": 5 classes; "Empty": none.
std::string SampleStoreXml();

// Reads the store as it is on disk now.
clsISModelProperties ReadStore(const std::filesystem::path& storePath);

// The classes of the first set of that name, one "id,name,high,med,low" text each.
std::vector<std::string> ClassLines(const clsISModelProperties& document, const std::string& setName);

// Makes saves of the store fail while it lives: a read-only etc folder, or,
// for root (whom permissions don't stop), a file-size limit that no store
// fits under.
class StoreWriteBlocker {
 public:
  explicit StoreWriteBlocker(std::filesystem::path etcFolder);
  ~StoreWriteBlocker();
  StoreWriteBlocker(const StoreWriteBlocker&) = delete;
  StoreWriteBlocker& operator=(const StoreWriteBlocker&) = delete;

 private:
  std::filesystem::path etc_;
  bool usedLimit_ = false;
  unsigned long long oldSoftLimit_ = 0;
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the window on the store now in place; false when it refused.
  bool Open();

  std::filesystem::path Etc() const { return install_.path() / "etc"; }
  std::filesystem::path Store() const { return Etc() / "isprops.xml"; }

  QTableWidget& Grid() const { return *editor_->findChild<QTableWidget*>("grdLCDef"); }
  QLineEdit& EditBox() const { return *editor_->findChild<QLineEdit*>("txtActiveCell"); }
  QComboBox& SetList() const { return *editor_->findChild<QComboBox*>("cboLCType"); }
  QPushButton& Button(const char* name) const {
    auto* button = editor_->findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name;
    return *button;
  }
  void Trigger(const char* actionName) const;

  std::string Cell(int row, int col) const { return editor_->Grid().Text(row, col); }
  // The row's texts of columns 0 to 5, joined by "|".
  std::string RowText(int row) const;
  int Row() const { return editor_->Grid().Row(); }
  int Col() const { return editor_->Grid().Col(); }
  // As a click on the cell does: the cell becomes current, the grid takes the focus.
  void MakeCurrent(int row, int col) const {
    editor_->Grid().SetCurrent(row, col);
    Grid().setFocus();
  }
  bool Editing() const { return !EditBox().isHidden(); }

  // Sends keys to the widget that has the keyboard focus, as a user types.
  void Type(const std::string& characters) const;
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;

  std::vector<std::string> MessageTexts() const { return prompts_.MessageTexts(); }

  quaro::test::TempDir install_;
  ui::ScriptedPrompts prompts_;
  std::vector<std::string> reports_;
  std::unique_ptr<frmISModelProps> editor_;
};

}  // namespace quaro::coefficients::forms::test
