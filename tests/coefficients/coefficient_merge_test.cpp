/*
 * Merges coefficient sets from a second XML file into a document and its store, and checks the
 * names, messages and stored bytes that result. The fixture begins with set "A" in both document
 * and store; WriteMergeFile makes the other file, and Merge runs MergeCoeffsFromFile while
 * recording the names passed to the list. Incoming sets are appended in file order, with a "2"
 * added to a name already taken. A file that fails to load or breaks the store's rules changes
 * nothing, while a failed save keeps the merged sets in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "coefficients/coefficient_store.h"
#include "coefficients/coefficient_text.h"
#include "coefficients/store_session.h"
#include "coefficient_test_support.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompts.h"

namespace quaro::coefficients {
namespace {

namespace fs = std::filesystem;
using test::MakeClass;
using test::MakeSet;
using test::SetNames;

const char* const kDuplicates =
    "Coefficient sets were found with the duplicate names. A '2' was appended to the names of all duplicates.";

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    props.ISLCDefs().Add(MakeSet("A", {MakeClass(1, "a1", 1, 2, 3)}));
    ASSERT_TRUE(PutISModelProperties(props, store));
  }

  // Writes with the same function as the store, so the file has the store's format. A failed
  // ASSERT leaves this helper but not the calling test, which would then go on to merge a missing
  // file.
  void WriteMergeFile(std::vector<clsISLCDef> sets) {
    clsISModelProperties file;
    for (auto& s : sets) file.ISLCDefs().Add(std::move(s));
    ASSERT_TRUE(PutISModelProperties(file, mergeFile));
  }

  // Pass shown to put another prompt object in front of the scripted one. The list keeps growing
  // over several calls in one test.
  bool Merge(const fs::path& path, ui::Prompts* shown = nullptr) {
    StoreSession session(store);
    return MergeCoeffsFromFile(shown ? *shown : prompts, props, path, session,
                               [this](const std::string& n) { list.push_back(n); });
  }

  quaro::test::TempDir dir;
  fs::path store = dir / "isprops.xml";
  fs::path mergeFile = dir / "other.xml";
  clsISModelProperties props;
  ui::ScriptedPrompts prompts;
  std::vector<std::string> list;
};

TEST_F(MergeTest, DuplicateNamesGetATwoAndTheMessageFollowsTheStoreWrite) {
  // 250 is out of range: merge copies classes as they are.
  WriteMergeFile({MakeSet("A", {MakeClass(4, "from file", 250, 5, 6)}), MakeSet("B", {})});
  std::vector<std::string> storeSetsWhenShown;
  // The callback reads the store from disk at the moment a message comes up, which is the way to
  // see whether saving came first. The message still reaches prompts, where it is counted below.
  test::WatchedPrompts watched(prompts, [&] {
    clsISModelProperties onDisk;
    GetISModelProperties(onDisk, store);
    storeSetsWhenShown = SetNames(onDisk);
  });
  ASSERT_TRUE(Merge(mergeFile, &watched));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "A2", "B"}));
  EXPECT_EQ(props.ISLCDefs().Item(2).LCClasses().Item(1), MakeClass(4, "from file", 250, 5, 6));
  // The list gets the names as stored, after the "2" was added, and not the "A" that was there
  // before.
  EXPECT_EQ(list, (std::vector<std::string>{"A2", "B"}));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, kDuplicates);
  EXPECT_EQ(prompts.Messages()[0].style, 64);
  EXPECT_EQ(prompts.Messages()[0].title, "");
  EXPECT_EQ(storeSetsWhenShown, (std::vector<std::string>{"A", "A2", "B"}));
}

TEST_F(MergeTest, SetsAppendedEarlierInTheMergeCountAndTheTwoIsAddedOnce) {
  WriteMergeFile({MakeSet("X", {}), MakeSet("X", {}), MakeSet("X", {})});
  ASSERT_TRUE(Merge(mergeFile));
  // The first X is new. The second finds it and becomes X2; the third also finds X and becomes X2
  // too, because the changed name is not compared again. Two sets can therefore end up with one
  // name.
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "X", "X2", "X2"}));
}

TEST_F(MergeTest, NoDuplicateMeansNoMessage) {
  WriteMergeFile({MakeSet("C", {MakeClass(3, "c", 1, 1, 1)})});
  ASSERT_TRUE(Merge(mergeFile));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(MergeTest, StoreMergedIntoItselfDoublesEverySet) {
  // Added to the document and saved, so that memory and file agree before the file is merged into
  // its own document.
  props.ISLCDefs().Add(MakeSet("B", {MakeClass(2, "b", 1, 1, 1)}));
  ASSERT_TRUE(PutISModelProperties(props, store));
  // Source and target are one file, so it must be read completely before the save replaces it. Two
  // sets become four, and the appended ones are not merged a second time.
  ASSERT_TRUE(Merge(store));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "B", "A2", "B2"}));
  clsISModelProperties onDisk;
  ASSERT_TRUE(GetISModelProperties(onDisk, store));
  EXPECT_EQ(SetNames(onDisk), (std::vector<std::string>{"A", "B", "A2", "B2"}));
  // The fourth set is B2, read back from disk with its class intact.
  EXPECT_EQ(onDisk.ISLCDefs().Item(4).LCClasses().Item(1), MakeClass(2, "b", 1, 1, 1));
}

TEST_F(MergeTest, FileThatDoesNotLoadChangesNothing) {
  // Well-formed up to where it breaks off: neither element is closed.
  quaro::test::WriteFile(mergeFile, "<ISModelProperties><ISLCDefs>");
  std::string bytes = quaro::test::ReadFile(store);
  EXPECT_FALSE(Merge(mergeFile));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, "Failed To Load XML - Invalid file format.");
  EXPECT_EQ(prompts.Messages()[0].style, 49);
  EXPECT_EQ(SetNames(props), std::vector<std::string>{"A"});
  // A merge that fails while loading must not save the document again, even with unchanged
  // content.
  EXPECT_EQ(quaro::test::ReadFile(store), bytes);
}

TEST_F(MergeTest, UnwritableStoreKeepsTheSetsAndStillTellsOfDuplicates) {
  WriteMergeFile({MakeSet("A", {})});
  // Set after SetUp has written the real store. The path now names a folder, which no file can
  // replace.
  store = dir / "blocked";
  fs::create_directory(store);
  bool merged = true;
  test::ReportsOf([&] { merged = Merge(mergeFile); });
  EXPECT_FALSE(merged);
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", "A2"}));
  // Order matters: the failed save is told first, then the renaming, which did take place in
  // memory and is not taken back.
  ASSERT_EQ(prompts.Messages().size(), 2u);
  EXPECT_EQ(prompts.Messages()[0].text,
            "Failed To Save XML - verify the permissions to write to file '" + store.string() + "'.");
  EXPECT_EQ(prompts.Messages()[0].style, 17);
  EXPECT_EQ(prompts.Messages()[0].title, "");
  EXPECT_EQ(prompts.Messages()[1].text, kDuplicates);
}

// A store written elsewhere in an 8-bit code page: its names arrive as
// UTF-8, and the store then reads with an XML reader that is not ours.
TEST_F(MergeTest, Windows1252FileArrivesAsUtf8AndTheStoreParsesWithAnotherReader) {
  // The text declares no encoding, and bytes such as 0xEA before "t" are not valid UTF-8. The
  // loader has to turn to the 8-bit code page instead of refusing the file.
  quaro::test::WriteFile(mergeFile,
                         "<ISModelProperties><ISLCDefs><ISLCDef><LCType>For\xEAt \x96 2019</LCType><LCClasses>"
                         "<LCClass ID=\"1\"><LCName>Rock\x92s</LCName><LCHigh>1</LCHigh><LCMed>1</LCMed><LCLow>1</LCLow>"
                         "</LCClass></LCClasses></ISLCDef></ISLCDefs></ISModelProperties>");
  ASSERT_TRUE(Merge(mergeFile)) << prompts.Describe();
  const std::string set = "For\xC3\xAAt \xE2\x80\x93 2019";
  const std::string name = "Rock\xE2\x80\x99s";
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"A", set}));
  EXPECT_EQ(props.ISLCDefs().Item(2).LCClasses().Item(1).LCName(), name);
  const std::string bytes = quaro::test::ReadFile(store);
  EXPECT_NE(bytes.find(set), std::string::npos);
  EXPECT_NE(bytes.find(name), std::string::npos);
  // Python's minidom rejects text that is not well-formed or has bytes wrong for its encoding. The
  // script prints the set names joined by "|", so one line of output proves both parsing and
  // content.
  quaro::test::ChildResult parsed = quaro::test::RunChild(
      {"/usr/bin/python3", "-c",
       "import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); "
       "print('|'.join(e.firstChild.data.strip() for e in d.getElementsByTagName('LCType')))",
       store.string()});
  EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
  EXPECT_EQ(parsed.out, "A|" + set + "\n");
}

// The lines below are numbered as an editor shows them.
TEST_F(MergeTest, FileWhoseSetsBreakTheStoreRulesIsRefusedNamingTheLines) {
  auto classXml = [](int id, const std::string& name) {
    return "<LCClass ID=\"" + std::to_string(id) + "\"><LCName>" + name +
           "</LCName><LCHigh>1</LCHigh><LCMed>1</LCMed><LCLow>1</LCLow></LCClass>";
  };
  auto file = [&](const std::string& secondName, const std::string& classes, const std::string& eol) {
    return "<ISModelProperties>" + eol +                                        // 1
           "  <ISLCDefs>" + eol +                                               // 2
           "    <ISLCDef><LCType>Fine</LCType><LCClasses>" + eol +              // 3
           "      " + classXml(21, "a") + classXml(22, "b") + eol +             // 4
           "    </LCClasses></ISLCDef>" + eol +                                 // 5
           "    <!-- a comment" + eol + "    over two lines -->" + eol +        // 6, 7
           "    <ISLCDef>" + eol +                                              // 8
           "      <LCType>" + secondName + "</LCType>" + eol +                  // 9
           "      <LCClasses>" + eol + classes +                                // 10, 11...
           "      </LCClasses>" + eol + "    </ISLCDef>" + eol + "  </ISLCDefs>" + eol + "</ISModelProperties>" + eol;
  };
  const std::string path = mergeFile.string();
  struct Case {
    std::string content;
    // Control characters are written as references such as &#7;, so the check has to look at the
    // decoded name. A bad class name is given with its own line, a bad set name with the line
    // where the set starts.
    std::string message;
  } cases[] = {
      {file("Twice", "        " + classXml(21, "a") + "\n        " + classXml(22, "b") + "\n        " + classXml(21, "c") + "\n",
            "\n"),
       "Failed To Load XML - coefficient set 'Twice' on line 8 of '" + path +
           "' gives the class value 21 twice (lines 11 and 13)."},
      {file("Twice", "\r\n\r\n        " + classXml(5, "a") + classXml(5, "b") + "\r\n", "\r\n"),
       "Failed To Load XML - coefficient set 'Twice' on line 8 of '" + path +
           "' gives the class value 5 twice (lines 13 and 13)."},
      {file("Bell", "        " + classXml(1, "fine") + "\n        " + classXml(2, "ring&#7;") + "\n", "\n"),
       "Failed To Load XML - coefficient set 'Bell' on line 8 of '" + path +
           "' has a class name that holds a control character (line 12)."},
      {file("Esc&#27;ape", "", "\n"),
       // The name shown escaped, as it would not be seen on a terminal or in a message box.
       "Failed To Load XML - coefficient set 'Esc\\x1bape' on line 8 of '" + path +
           "' has a name that holds a control character."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    quaro::test::WriteFile(mergeFile, c.content);
    std::string bytes = quaro::test::ReadFile(store);
    // The prompts object lives through the whole loop; without this the messages of earlier cases
    // would be compared as well.
    prompts.Clear();
    EXPECT_FALSE(Merge(mergeFile));
    EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{c.message, 49, ""}}));
    // The good set "Fine" is not taken over either: one bad set refuses the whole file.
    EXPECT_EQ(SetNames(props), std::vector<std::string>{"A"});
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(quaro::test::ReadFile(store), bytes);
  }
}

TEST_F(MergeTest, StoreChangedByAnotherProgramSinceItWasReadIsLeftAsItIs) {
  WriteMergeFile({MakeSet("C", {})});
  StoreSession session(store);
  clsISModelProperties read;
  // The session has to read the store before it is overwritten below, or there would be no earlier
  // state to differ from.
  ASSERT_TRUE(session.Load(read));
  const std::string theirs =
      "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Theirs</LCType></ISLCDef></ISLCDefs></ISModelProperties>";
  quaro::test::WriteFile(store, theirs);
  EXPECT_FALSE(MergeCoeffsFromFile(prompts, read, mergeFile, session, nullptr));
  EXPECT_TRUE(prompts.Messages().empty()) << "not a failed write: " << prompts.Describe();
  // The other program's content survives; saving the document here would have wiped out "Theirs".
  EXPECT_EQ(quaro::test::ReadFile(store), theirs);
}

}  // namespace
}  // namespace quaro::coefficients
