/*
 * Checks the coefficient store under data/etc by loading it through the same reader the library
 * offers. One test writes the loaded sets out again and compares the bytes, the others compare
 * class values, names and coefficients with literals. Every test loads its own copy and stops if
 * that fails, because the lookups that follow dereference what Find returns.
 */
#include <gtest/gtest.h>

#include "coefficients/coefficient_store.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

using test::MakeClass;

const auto kDefaultStore = quaro::test::SourceDir() / "data" / "etc" / "isprops.xml";

TEST(DefaultStore, HoldsTheTwoSetsAndIsLaidOutAsTheWriterLaysItOut) {
  clsISModelProperties props;
  ASSERT_TRUE(GetISModelProperties(props, kDefaultStore));
  EXPECT_EQ(test::SetNames(props), (std::vector<std::string>{"NLCD 2001-2019", "C-CAP"}));

  quaro::test::TempDir dir;
  // A store that parses to the right values but is laid out differently still fails, since the
  // comparison is on whole file contents.
  ASSERT_TRUE(PutISModelProperties(props, dir / "isprops.xml"));
  EXPECT_EQ(quaro::test::ReadFile(dir / "isprops.xml"), quaro::test::ReadFile(kDefaultStore));
}

TEST(DefaultStore, DevelopedClassesLieInsideTheirPublishedRanges) {
  clsISModelProperties props;
  ASSERT_TRUE(GetISModelProperties(props, kDefaultStore));
  const clsLCClasses& nlcd = props.ISLCDefs().Find("NLCD 2001-2019")->LCClasses();
  // Item counts from 1: the values start 11, 12, 21, so Item(3) is class 21. The count is asserted
  // first so that the positions below exist.
  ASSERT_EQ(nlcd.Count(), 20);
  EXPECT_EQ(nlcd.Item(3), MakeClass(21, "Developed Open Space", 19, 10, 5));
  EXPECT_EQ(nlcd.Item(4), MakeClass(22, "Developed Low Intensity", 49, 35, 20));
  EXPECT_EQ(nlcd.Item(5), MakeClass(23, "Developed Medium Intensity", 79, 65, 50));
  EXPECT_EQ(nlcd.Item(6), MakeClass(24, "Developed High Intensity", 100, 90, 80));
  const clsLCClasses& ccap = props.ISLCDefs().Find("C-CAP")->LCClasses();
  ASSERT_EQ(ccap.Count(), 24);
  EXPECT_EQ(ccap.Item(1), MakeClass(2, "High Intensity Developed", 100, 90, 80));
  EXPECT_EQ(ccap.Item(3), MakeClass(4, "Low Intensity Developed", 49, 35, 21));
  for (const clsISLCDef& def : props.ISLCDefs()) {
    for (const clsLCClass& c : def.LCClasses()) {
      // Equal coefficients are allowed, as classes such as Dwarf Scrub hold 0, 0, 0.
      EXPECT_GE(c.LCHigh(), c.LCMed()) << c.LCName();
      EXPECT_GE(c.LCMed(), c.LCLow()) << c.LCName();
    }
  }
}

// The legend of the 2001-2019 editions, Alaska's four classes included:
// a grid value without a class stops the run.
TEST(DefaultStore, NlcdSetHoldsEveryClassOfTheLegendIncludingAlaska) {
  clsISModelProperties props;
  ASSERT_TRUE(GetISModelProperties(props, kDefaultStore));
  const clsLCClasses& nlcd = props.ISLCDefs().Find("NLCD 2001-2019")->LCClasses();
  std::vector<std::int32_t> values;
  for (const clsLCClass& c : nlcd) values.push_back(c.ID());
  // The vectors are compared whole, so a missing, extra, repeated or reordered class fails.
  EXPECT_EQ(values, (std::vector<std::int32_t>{11, 12, 21, 22, 23, 24, 31, 41, 42, 43, 51, 52, 71, 72, 73, 74, 81, 82,
                                               90, 95}));
  ASSERT_EQ(nlcd.Count(), 20);
  EXPECT_EQ(nlcd.Item(11), MakeClass(51, "Dwarf Scrub", 0, 0, 0));
  EXPECT_EQ(nlcd.Item(14), MakeClass(72, "Sedge/Herbaceous", 0, 0, 0));
  EXPECT_EQ(nlcd.Item(15), MakeClass(73, "Lichens", 0, 0, 0));
  EXPECT_EQ(nlcd.Item(16), MakeClass(74, "Moss", 0, 0, 0));
}

}  // namespace
}  // namespace quaro::coefficients
