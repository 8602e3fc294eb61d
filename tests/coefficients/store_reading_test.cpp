/*
 * Loads store files and XML fragments and checks what ends up in the document, what is reported
 * and what is left untouched. Many tests go through LoadStoreText, which starts from a document
 * holding the set "Before": its survival shows that a load changed nothing, its absence that the
 * sets were replaced. Failures come in two kinds, a silent false for a missing or unparsable file,
 * and a false with one report for missing or unusable values or too deep nesting. The last tests
 * cover the list of names and the one-based collections.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coefficients/coefficient_store.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/memory_list_control.h"
#include "util/error.h"

namespace quaro::coefficients {
namespace {

using test::MakeClass;
using test::SetNames;

// Loads `xml` as a store file into a document that already holds one set.
struct Loaded {
  bool ok;
  clsISModelProperties props;
  std::vector<std::string> reports;
};

Loaded LoadStoreText(const std::string& xml) {
  quaro::test::TempDir dir;
  quaro::test::WriteFile(dir / "isprops.xml", xml);
  Loaded result{false, {}, {}};
  result.props.ISLCDefs().Add(test::MakeSet("Before", {MakeClass(1, "one", 1, 1, 1)}));
  // The result is set inside the callback, so that ReportsOf can collect whatever is reported
  // while the load runs.
  result.reports = test::ReportsOf([&] { result.ok = GetISModelProperties(result.props, dir / "isprops.xml"); });
  return result;
}

// The attributes text goes straight behind the tag name LCClass, so it must be empty or begin with
// a space.
std::string ClassXml(const std::string& attributes, const std::string& children) {
  return "<ISModelProperties><ISLCDefs><ISLCDef><LCType>S</LCType><LCClasses><LCClass" + attributes + ">" +
         children + "</LCClass></LCClasses></ISLCDef></ISLCDefs></ISModelProperties>";
}

TEST(StoreReading, MissingPartsLoadAsEmpty) {
  Loaded noSets = LoadStoreText("<ISModelProperties><Other/></ISModelProperties>");
  ASSERT_TRUE(noSets.ok);
  EXPECT_EQ(SetNames(noSets.props), std::vector<std::string>{"Before"});  // nothing to replace them with

  Loaded bare = LoadStoreText("<ISModelProperties><ISLCDefs><ISLCDef/><ISLCDef><LCType> T </LCType></ISLCDef>"
                              "</ISLCDefs></ISModelProperties>");
  ASSERT_TRUE(bare.ok);
  // The set without LCType gets an empty name, and the spaces around T are trimmed. Together the
  // two replace "Before".
  EXPECT_EQ(SetNames(bare.props), (std::vector<std::string>{"", "T"}));
  EXPECT_EQ(bare.props.ISLCDefs().Item(1).LCClasses().Count(), 0);
  EXPECT_EQ(bare.props.ISLCDefs().Item(2).LCClasses().Count(), 0);

  Loaded noName = LoadStoreText(ClassXml(" ID=\"4\"", "<LCHigh>1</LCHigh><LCMed>2</LCMed><LCLow>3</LCLow>"));
  ASSERT_TRUE(noName.ok);
  EXPECT_EQ(noName.props.ISLCDefs().Item(1).LCClasses().Item(1), MakeClass(4, "", 1, 2, 3));
}

TEST(StoreReading, ForeignDocumentElementCommentsAndExtraAttributesAreIgnored) {
  Loaded loaded = LoadStoreText(
      "<Whatever><!-- c --><ISLCDefs><ISLCDef><LCType>X</LCType><LCClasses>"
      "<LCClass ID=\"8\" Extra=\"y\"><Note>n</Note><LCName>n8</LCName><LCHigh>5</LCHigh><LCMed>4</LCMed>"
      "<LCLow>3</LCLow></LCClass></LCClasses></ISLCDef></ISLCDefs></Whatever>");
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(SetNames(loaded.props), std::vector<std::string>{"X"});
  EXPECT_EQ(loaded.props.ISLCDefs().Item(1).LCClasses().Item(1), MakeClass(8, "n8", 5, 4, 3));
}

TEST(StoreReading, NumbersFromAnOlderInstallationWithCommasAndFractionalIdsRead) {
  const char* children = "<LCName>c</LCName><LCHigh> 85,5 </LCHigh><LCMed>12.25</LCMed><LCLow>1E+01</LCLow>";
  struct Case {
    const char* id;
    std::int32_t expected;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-7", -7}, {" 12 ", 12}};
  // Fractional IDs round half to even: 2.5 gives 2 and 3.5 gives 4. Spaces around a number are
  // ignored, and 85,5 reads as 85.5 beside 12.25 with a point in the same class.
  for (const Case& c : cases) {
    Loaded loaded = LoadStoreText(ClassXml(std::string(" ID=\"") + c.id + "\"", children));
    ASSERT_TRUE(loaded.ok) << c.id;
    EXPECT_EQ(loaded.props.ISLCDefs().Item(1).LCClasses().Item(1), MakeClass(c.expected, "c", 85.5f, 12.25f, 10))
        << c.id;
  }
}

TEST(StoreReading, ClassWithoutIdOrWithNonNumericCoefficientFailsTheWholeLoadAndChangesNothing) {
  const std::string good = "<LCName>c</LCName><LCHigh>1</LCHigh><LCMed>2</LCMed><LCLow>3</LCLow>";
  // In turn: no ID, an ID that is no number, a coefficient that is no number, and a missing LCLow.
  // Unlike a missing LCName, which loads as an empty name, each of these fails the whole load.
  const std::string cases[] = {
      ClassXml("", good),
      ClassXml(" ID=\"x\"", good),
      ClassXml(" ID=\"1\"", "<LCName>c</LCName><LCHigh>lots</LCHigh><LCMed>2</LCMed><LCLow>3</LCLow>"),
      ClassXml(" ID=\"1\"", "<LCName>c</LCName><LCHigh>1</LCHigh><LCMed>2</LCMed>"),
  };
  for (const std::string& xml : cases) {
    Loaded loaded = LoadStoreText(xml);
    EXPECT_FALSE(loaded.ok) << xml;
    EXPECT_EQ(SetNames(loaded.props), std::vector<std::string>{"Before"}) << xml;
    ASSERT_EQ(loaded.reports.size(), 1u) << xml;
    EXPECT_NE(loaded.reports[0].find("\tGetISModelProperties basUtil \r\n"), std::string::npos) << loaded.reports[0];
    EXPECT_NE(loaded.reports[0].find("\t13\r\n"), std::string::npos) << loaded.reports[0];
  }
}

TEST(StoreReading, MissingOrMalformedFileReturnsFalseWithoutReport) {
  Loaded malformed = LoadStoreText("<ISModelProperties><ISLCDefs>");
  EXPECT_FALSE(malformed.ok);
  EXPECT_TRUE(malformed.reports.empty());
  EXPECT_EQ(SetNames(malformed.props), std::vector<std::string>{"Before"});

  clsISModelProperties props;
  bool ok = true;
  auto reports = test::ReportsOf([&] { ok = GetISModelProperties(props, "/nonexistent/isprops.xml"); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(reports.empty());
}

// A store needs six levels of elements. One nested deeper than 256 is
// refused with its reason; one of 100,000 levels (700 kB) used to overflow
// the stack in the collector of a name's text.
TEST(StoreReading, ElementsNestedDeeperThan256LevelsAreRefusedNamingTheFile) {
  // `levels` counts the elements from ISModelProperties down to the deepest,
  // which holds the class name's text.
  auto nested = [](int levels) {
    std::string open;
    std::string close;
    // Six levels are there already, from ISModelProperties to LCName, so nested(256) adds 250 b
    // elements and nested(257) adds 251.
    for (int i = 6; i < levels; ++i) {
      open += "<b>";
      close += "</b>";
    }
    return "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Deep</LCType><LCClasses><LCClass ID=\"1\"><LCName>" +
           open + "deep name" + close +
           "</LCName><LCHigh>1</LCHigh><LCMed>2</LCMed><LCLow>3</LCLow></LCClass></LCClasses></ISLCDef></ISLCDefs>"
           "</ISModelProperties>";
  };
  quaro::test::TempDir dir;
  const std::filesystem::path store = dir / "isprops.xml";

  quaro::test::WriteFile(store, nested(256));
  clsISModelProperties deepest;
  ASSERT_TRUE(GetISModelProperties(deepest, store));
  // The deepest accepted file still yields the full name: text inside nested elements counts as
  // part of LCName.
  EXPECT_EQ(deepest.ISLCDefs().Item(1).LCClasses().Item(1), MakeClass(1, "deep name", 1, 2, 3));

  // 257 is the first depth past the limit and must fail in the same way as a hugely deeper one.
  for (int levels : {257, 100000}) {
    SCOPED_TRACE(levels);
    quaro::test::WriteFile(store, nested(levels));
    clsISModelProperties props;
    props.ISLCDefs().Add(test::MakeSet("Before", {}));
    bool ok = true;
    auto reports = test::ReportsOf([&] { ok = GetISModelProperties(props, store); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("The file '" + store.string() +
                              "' is not a coefficient store: its elements nest more than 256 levels deep"),
              std::string::npos)
        << reports[0];
    EXPECT_EQ(SetNames(props), std::vector<std::string>{"Before"});
    // SetXML throws for this text, whereas text that does not parse is ignored, as
    // XmlSetIgnoresTextThatDoesNotParse shows.
    EXPECT_THROW(props.SetXML(nested(levels)), Error);
  }
}

TEST(StoreReading, XmlSetIgnoresTextThatDoesNotParse) {
  clsLCClass c = MakeClass(3, "keep", 1, 2, 3);
  c.SetXML("<LCClass ID=\"4\"><LCName>");
  EXPECT_EQ(c, MakeClass(3, "keep", 1, 2, 3));
  c.SetXML("<LCClass ID=\"4\"><LCName>new</LCName><LCHigh>9</LCHigh><LCMed>8</LCMed><LCLow>7</LCLow></LCClass>");
  EXPECT_EQ(c, MakeClass(4, "new", 9, 8, 7));
}

TEST(StoreReading, ComboBoxListsEveryNameInOrderAndSelectsNothing) {
  clsISModelProperties props;
  props.ISLCDefs().Add(test::MakeSet("B", {}));
  props.ISLCDefs().Add(test::MakeSet("A", {}));
  ui::MemoryListControl list;
  // An entry from before the load; the count of 2 below shows that it was removed.
  list.AddItem("stale", 0);
  LoadLCTypeCombobox(list, props);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ItemText(0), "B");
  EXPECT_EQ(list.ItemText(1), "A");
  EXPECT_EQ(list.SelectedIndex(), -1);
}

TEST(Collections, PositionsAreOneBasedAndRemoveMovesLaterMembersUp) {
  clsLCClasses classes;
  for (int id : {10, 20, 30}) classes.Add(MakeClass(id, "", 0, 0, 0));
  // Taken before the removal and compared by address afterwards: references to the remaining
  // members stay valid while their positions shift, here from 3 to 2.
  clsLCClass& last = classes.Item(3);
  classes.Remove(1);
  ASSERT_EQ(classes.Count(), 2);
  EXPECT_EQ(classes.Item(1).ID(), 20);
  EXPECT_EQ(&classes.Item(2), &last);  // members keep their address
  // With two members left, the valid positions are 1 and 2, so 3 was valid before the removal and
  // no longer is.
  for (std::int32_t bad : {0, 3, -1}) {
    try {
      classes.Item(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errc::kSubscriptOutOfRange);
    }
  }
}

}  // namespace
}  // namespace quaro::coefficients
