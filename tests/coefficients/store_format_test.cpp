/*
 * Pins the exact bytes of the store file and what comes back when it is read. Documents are built
 * in memory, written with PutISModelProperties, compared as text where the layout matters, and
 * read again with GetISModelProperties. The layout puts tags and text on lines of their own,
 * indented by depth and ended with CR LF, and reading must not depend on that indentation. The
 * cases cover empty elements, markup and non-ASCII letters, rounding of coefficients, and the
 * order of sets and classes.
 */
#include <gtest/gtest.h>

#include "coefficients/coefficient_store.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::coefficients {
namespace {

using test::MakeClass;
using test::MakeSet;
using test::SetNames;

// The store of one set "Set A" with one class, line by line as it must be on disk.
const char* const kOneSetStore =
    "  <ISModelProperties>\r\n"
    "    <ISLCDefs>\r\n"
    "      <ISLCDef>\r\n"
    "        <LCType>\r\n"
    "          Set A\r\n"
    "        </LCType>\r\n"
    "        <LCClasses>\r\n"
    "          <LCClass ID=\"2\">\r\n"
    "            <LCName>\r\n"
    "              Class A\r\n"
    "            </LCName>\r\n"
    "            <LCHigh>\r\n"
    "              90\r\n"
    "            </LCHigh>\r\n"
    "            <LCMed>\r\n"
    "              85.5\r\n"
    "            </LCMed>\r\n"
    "            <LCLow>\r\n"
    "              80\r\n"
    "            </LCLow>\r\n"
    "          </LCClass>\r\n"
    "        </LCClasses>\r\n"
    "      </ISLCDef>\r\n"
    "    </ISLCDefs>\r\n"
    "  </ISModelProperties>\r\n";

clsISModelProperties OneSetDocument() {
  clsISModelProperties props;
  // 85.5 has an exact float value, so the class read back can be compared for equality without a
  // tolerance.
  props.ISLCDefs().Add(MakeSet("Set A", {MakeClass(2, "Class A", 90, 85.5f, 80)}));
  return props;
}

TEST(StoreFormat, OneSetDocumentWritesTheTwentyFiveLineStoreAndReadsItBack) {
  quaro::test::TempDir dir;
  ASSERT_TRUE(PutISModelProperties(OneSetDocument(), dir / "isprops.xml"));
  // The comparison is byte for byte: a changed indent, a bare LF or an added XML declaration would
  // fail it. The root itself is already indented by two blanks, and text stands two deeper than
  // its tag.
  EXPECT_EQ(quaro::test::ReadFile(dir / "isprops.xml"), kOneSetStore);

  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, dir / "isprops.xml"));
  ASSERT_EQ(back.ISLCDefs().Count(), 1);
  const clsISLCDef& set = back.ISLCDefs().Item(1);
  EXPECT_EQ(set.LCType(), "Set A");
  ASSERT_EQ(set.LCClasses().Count(), 1);
  EXPECT_EQ(set.LCClasses().Item(1), MakeClass(2, "Class A", 90, 85.5f, 80));
}

TEST(StoreFormat, XmlIsOneLineWithoutDeclaration) {
  // XML() gives the element without the line breaks and indents seen in the file, so the layout is
  // added on the way to disk. Whole numbers carry no decimal point: 90, not 90.0.
  EXPECT_EQ(OneSetDocument().ISLCDefs().Item(1).LCClasses().Item(1).XML(),
            "<LCClass ID=\"2\"><LCName>Class A</LCName><LCHigh>90</LCHigh><LCMed>85.5</LCMed><LCLow>80</LCLow></LCClass>");
}

TEST(StoreFormat, EmptyDocumentSavesRootAndEmptySetListAndReloadsEmpty) {
  quaro::test::TempDir dir;
  ASSERT_TRUE(PutISModelProperties(clsISModelProperties{}, dir / "isprops.xml"));
  // The short-form element counts as an opening tag: the closing root tag drifts one level.
  EXPECT_EQ(quaro::test::ReadFile(dir / "isprops.xml"),
            "  <ISModelProperties>\r\n    <ISLCDefs/>\r\n    </ISModelProperties>\r\n");
  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, dir / "isprops.xml"));
  EXPECT_EQ(back.ISLCDefs().Count(), 0);
}

TEST(StoreFormat, SetWithoutClassesAndEmptyNameShiftTheLayoutButReadBackTheSame) {
  clsISModelProperties props;
  props.ISLCDefs().Add(MakeSet("Empty", {}));
  props.ISLCDefs().Add(MakeSet("Second", {MakeClass(7, "", 1, 2, 3)}));
  quaro::test::TempDir dir;
  ASSERT_TRUE(PutISModelProperties(props, dir / "isprops.xml"));
  std::string text = quaro::test::ReadFile(dir / "isprops.xml");
  // The closing ISLCDef tag stands at 8 blanks, where a set with classes has it at 6, because the
  // short LCClasses element before it moved the level by one. The line breaks in the searched text
  // fix both indents exactly.
  EXPECT_NE(text.find("\r\n        <LCClasses/>\r\n        </ISLCDef>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<LCName/>"), std::string::npos) << text;

  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, dir / "isprops.xml"));
  EXPECT_EQ(SetNames(back), (std::vector<std::string>{"Empty", "Second"}));
  EXPECT_EQ(back.ISLCDefs().Item(1).LCClasses().Count(), 0);
  ASSERT_EQ(back.ISLCDefs().Item(2).LCClasses().Count(), 1);
  // The short LCName element must come back as an empty name, not as a missing class or as layout
  // blanks.
  EXPECT_EQ(back.ISLCDefs().Item(2).LCClasses().Item(1), MakeClass(7, "", 1, 2, 3));
}

TEST(StoreFormat, NamesWithMarkupAndNonAsciiLettersSurviveInUtf8AndEdgeBlanksGo) {
  clsISModelProperties props;
  // Text is written on an indented line of its own, so blanks at the edges of a name can't be told
  // from the indent and are dropped on reading; those inside the name stay.
  props.ISLCDefs().Add(MakeSet("  Forêt <mixte> & Wald Zürich  ",
                               {MakeClass(1, "Réseau \"routier\" < 5 m & > 2 m", 100, 33.333333f, 0.5f)}));
  quaro::test::TempDir dir;
  ASSERT_TRUE(PutISModelProperties(props, dir / "isprops.xml"));
  std::string text = quaro::test::ReadFile(dir / "isprops.xml");
  EXPECT_NE(text.find("Forêt &lt;mixte&gt; &amp; Wald Zürich"), std::string::npos) << text;  // UTF-8 bytes as written
  // Coefficients are written with seven significant digits, so 33.333333 becomes 33.33333.
  EXPECT_NE(text.find("33.33333\r\n"), std::string::npos);

  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, dir / "isprops.xml"));
  EXPECT_EQ(back.ISLCDefs().Item(1).LCType(), "Forêt <mixte> & Wald Zürich");
  const clsLCClass& c = back.ISLCDefs().Item(1).LCClasses().Item(1);
  EXPECT_EQ(c.LCName(), "Réseau \"routier\" < 5 m & > 2 m");
  // The digits in the file decide the value: 33.33333f and the original 33.333333f are
  // neighbouring floats, not the same one, so an exact comparison with the original would fail.
  EXPECT_EQ(c.LCMed(), 33.33333f);
}

TEST(StoreFormat, OrderOfSetsAndClassesIsKeptAndDuplicateNamesStand) {
  clsISModelProperties props;
  // Neither the names nor the IDs are in sorted order (Zeta before Alpha, 9 before 3), so sorting
  // anywhere on the way would show.
  props.ISLCDefs().Add(MakeSet("Zeta", {MakeClass(9, "z9", 1, 1, 1), MakeClass(3, "z3", 2, 2, 2)}));
  props.ISLCDefs().Add(MakeSet("Alpha", {MakeClass(5, "a5", 3, 3, 3)}));
  props.ISLCDefs().Add(MakeSet("Zeta", {MakeClass(1, "second zeta", 4, 4, 4)}));
  quaro::test::TempDir dir;
  ASSERT_TRUE(PutISModelProperties(props, dir / "isprops.xml"));
  clsISModelProperties back;
  ASSERT_TRUE(GetISModelProperties(back, dir / "isprops.xml"));
  EXPECT_EQ(SetNames(back), (std::vector<std::string>{"Zeta", "Alpha", "Zeta"}));
  const clsLCClasses& zeta = back.ISLCDefs().Item(1).LCClasses();
  ASSERT_EQ(zeta.Count(), 2);
  EXPECT_EQ(zeta.Item(1).ID(), 9);
  EXPECT_EQ(zeta.Item(2).ID(), 3);
  // Of two sets with the same name Find gives the first, and as a pointer to the stored set
  // itself, which is why addresses are compared.
  EXPECT_EQ(back.ISLCDefs().Find("Zeta"), &back.ISLCDefs().Item(1));
}

}  // namespace
}  // namespace quaro::coefficients
