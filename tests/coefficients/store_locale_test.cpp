/*
 * Saves one set while a locale with a decimal comma is active, loads it back under the same
 * locale, and checks both the written text and the reloaded class. The locale belongs to the whole
 * process, so the test remembers it, restores it before the first check, and skips where none of
 * its candidates is installed.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "coefficients/coefficient_store.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

// A desktop application takes the C locale from the environment; a user with
// a comma as decimal separator must still get a store with "." that reads back.
TEST(StoreLocale, CommaLocaleStillWritesPointsAndReadsThemBack) {
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  bool switched = false;
  for (const char* name : candidates) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      switched = true;
      break;
    }
  }
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";

  clsISModelProperties props;
  props.ISLCDefs().Add(test::MakeSet("S", {test::MakeClass(2, "c", 85.5f, 33.333333f, 1.0e-8f)}));
  quaro::test::TempDir dir;
  bool saved = PutISModelProperties(props, dir / "isprops.xml");
  clsISModelProperties back;
  bool loaded = GetISModelProperties(back, dir / "isprops.xml");
  std::string text = quaro::test::ReadFile(dir / "isprops.xml");
  // Restored before the checks, because a failing ASSERT_TRUE returns from the test and would
  // leave the comma locale to later tests.
  std::setlocale(LC_ALL, previous.c_str());

  ASSERT_TRUE(saved);
  EXPECT_NE(text.find("\r\n              85.5\r\n"), std::string::npos) << text;
  // 33.333333f is written with seven significant digits, so the class read back is compared with
  // 33.33333f.
  EXPECT_NE(text.find("\r\n              33.33333\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n              1E-08\r\n"), std::string::npos) << text;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(back.ISLCDefs().Item(1).LCClasses().Item(1), test::MakeClass(2, "c", 85.5f, 33.33333f, 1.0e-8f));
}

}  // namespace
}  // namespace quaro::coefficients
