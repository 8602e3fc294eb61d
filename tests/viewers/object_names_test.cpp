/*
 * Guards the objectNames of the viewers' controls, which other tests rely on when they fetch a
 * control with findChild. One test builds each listed form and expects UnnamedControls to find
 * nothing; the other looks up particular names.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/temp_dir.h"
#include "viewers/error_log_window.h"
#include "viewers/frm_help_browser2.h"
#include "viewers/frm_is_about.h"
#include "viewers/frm_is_processing.h"
#include "viewers/object_names.h"
#include "ui/scripted_prompts.h"

namespace quaro::viewers {
namespace {

TEST(ObjectNames, EveryControlOfTheViewersHasOne) {
  test::TempDir install;
  ui::ScriptedPrompts prompts;
  std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> forms;
  forms.emplace_back("frmHelpBrowser2", std::make_unique<frmHelpBrowser2>(install.path(), prompts));
  forms.emplace_back("frmISAbout", std::make_unique<frmISAbout>(Version{1, 0, 0}));
  forms.emplace_back("frmISProcessing", std::make_unique<frmISProcessing>());
  // The expected name is the form's objectName, which differs from the class name here.
  forms.emplace_back("frmErrorLog", std::make_unique<ErrorLogWindow>());
  for (const auto& [name, form] : forms) {
    EXPECT_EQ(form->objectName(), name);
    EXPECT_EQ(test::UnnamedControls(*form), std::vector<std::string>{}) << name;
    // A form without children would pass the check above with nothing examined. The count includes
    // layouts as well as widgets.
    EXPECT_GE(form->children().size(), 2) << name << " has controls";
  }
}

TEST(ObjectNames, DesignNamesOfTheControls) {
  test::TempDir install;
  ui::ScriptedPrompts prompts;
  frmHelpBrowser2 help(install.path(), prompts);
  EXPECT_NE(help.findChild<QWidget*>("brwHelpPage"), nullptr);
  EXPECT_NE(help.findChild<QWidget*>("cmdClose"), nullptr);
  frmISAbout about(Version{1, 0, 0});
  // findChild returns null when no descendant has the name, so a renamed control fails here with
  // its name printed.
  for (const char* name : {"picIcon", "lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "cmdOK"})
    EXPECT_NE(about.findChild<QWidget*>(name), nullptr) << name;
}

}  // namespace
}  // namespace quaro::viewers
