/*
 * Runs the coefficient text import and export on files in a temporary folder, with scripted
 * answers to the prompts. ImportTest saves a one-set document as the store; its Import helper
 * writes the text, queues the set names and calls ImportCoeffsFromFile, after which the tests
 * compare document, name list, messages and store bytes. A refused text leaves document, list and
 * store alone, while a failed store write keeps the new set in memory. The ExportTest cases write
 * sets out, import them again, and check that a refused or failed export leaves an existing file
 * as it was.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "coefficients/coefficient_messages.h"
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
using test::SetNames;

// Closes the message for a bad record. The message for a repeated class value does not carry it.
const std::string kExpectation =
    "Expecting an ascii comma-separated file containing rows with the following columns "
    "'Value,ClassName,High,Medium,Low'. All fields must be numeric except 'ClassName'.";

// A document holding "Existing" saved as the store, and a list that follows it.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    props.ISLCDefs().Add(test::MakeSet("Existing", {MakeClass(1, "one", 1, 2, 3)}));
    ASSERT_TRUE(PutISModelProperties(props, store));
    // Kept so that a test can show byte for byte that a refused import did not rewrite the store.
    storeBytes = quaro::test::ReadFile(store);
  }

  // Prompts are new for each call, so message counts cover one import, but props and list carry
  // over from call to call. With an empty answers list the name prompt gets no answer, which ends
  // the import.
  bool Import(const std::string& content, std::deque<std::string> answers = {"New"}) {
    quaro::test::WriteFile(input, content);
    prompts = ui::ScriptedPrompts{};
    for (auto& answer : answers) prompts.InputWith(answer);
    StoreSession session(store);
    return ImportCoeffsFromFile(prompts, props, input, session, [this](const std::string& n) { list.push_back(n); });
  }

  // Items are numbered from 1 and an import appends, so the item at Count() is the newest set.
  // Call it after an import that added one.
  const clsLCClasses& Imported() { return props.ISLCDefs().Item(props.ISLCDefs().Count()).LCClasses(); }

  quaro::test::TempDir dir;
  // Must stay below dir, as must input: members are initialised in the order they are declared,
  // and both paths are built from dir.
  fs::path store = dir / "isprops.xml";
  fs::path input = dir / "in.csv";
  std::string storeBytes;
  clsISModelProperties props;
  ui::ScriptedPrompts prompts;
  std::vector<std::string> list;
};

// A line is a header when its first field is "Value" in any case, with blanks around it ignored.
// The last case shows that an empty file still gives a set, one without classes.
TEST_F(ImportTest, HeaderIsOptionalAndSkippedWhereverItStands) {
  struct Case {
    const char* content;
    std::size_t classes;
  } cases[] = {
      {"1,A,10,5,1\r\n2,B,20,10,2\r\n", 2},
      {"Value,ClassName,High,Medium,Low\r\n1,A,10,5,1\r\n", 1},
      {"1,A,10,5,1\r\n  vAlUe,x,y,z,w  \r\n2,B,20,10,2", 2},
      {"1,A,10,5,1\n2,B,20,10,2\n", 2},
      {"", 0},
  };
  for (const Case& c : cases) {
    // Starts each case with an empty document; otherwise "New" would be taken from the second case
    // on and the name would be asked again.
    props.ISLCDefs() = clsISLCDefs{};
    list.clear();
    ASSERT_TRUE(Import(c.content)) << c.content;
    EXPECT_TRUE(prompts.Messages().empty()) << c.content;
    EXPECT_EQ(SetNames(props), std::vector<std::string>{"New"});
    EXPECT_EQ(Imported().Count(), static_cast<std::int32_t>(c.classes)) << c.content;
    EXPECT_EQ(list, std::vector<std::string>{"New"});
  }
}

TEST_F(ImportTest, RecordsBecomeClassesInOrderAndTheStoreIsWritten) {
  // These are the accepted limits: class value 0, an empty name, and coefficients of exactly 0 and
  // 100. The blank before "Leading" belongs to the name and is kept.
  ASSERT_TRUE(Import("11, Leading blank,100,0,12.5\r\n0,,0,0,0\r\n"));
  ASSERT_EQ(prompts.Shown().size(), 1u);
  EXPECT_EQ(prompts.Shown()[0].kind, ui::PromptKind::Input);
  EXPECT_EQ(prompts.Shown()[0].text, "Enter new Coefficient Set name");
  EXPECT_EQ(prompts.Shown()[0].title, "Import");
  EXPECT_EQ(prompts.Shown()[0].defaultText, "");
  ASSERT_EQ(Imported().Count(), 2);
  EXPECT_EQ(Imported().Item(1), MakeClass(11, " Leading blank", 100, 0, 12.5f));
  EXPECT_EQ(Imported().Item(2), MakeClass(0, "", 0, 0, 0));

  // Reading the file back shows that the new set reached the disk and that the earlier set is
  // still there.
  clsISModelProperties reloaded;
  ASSERT_TRUE(GetISModelProperties(reloaded, store));
  EXPECT_EQ(SetNames(reloaded), (std::vector<std::string>{"Existing", "New"}));
}

TEST_F(ImportTest, QuotedFieldsCarryCommasAndQuotes) {
  // As a spreadsheet writes them; a quote inside an unquoted name stays as it is.
  ASSERT_TRUE(Import("Value,ClassName,High,Medium,Low\r\n"
                     "21,\"Developed, Open Space\",19,10,5\r\n"
                     "\"22\",\"The \"\"Big\"\" Lot\",\"49\",35,20\r\n"
                     "23,Class \"A\",1,1,1\r\n"
                     "\"Value\",x,x,x,x\r\n"))
      << prompts.Describe();
  // Five lines give three classes, because the quoted "Value" in the last line marks a header just
  // as the plain one in the first line does.
  ASSERT_EQ(Imported().Count(), 3);
  EXPECT_EQ(Imported().Item(1), MakeClass(21, "Developed, Open Space", 19, 10, 5));
  EXPECT_EQ(Imported().Item(2), MakeClass(22, "The \"Big\" Lot", 49, 35, 20));
  EXPECT_EQ(Imported().Item(3), MakeClass(23, "Class \"A\"", 1, 1, 1));
}

TEST_F(ImportTest, Utf8WithByteOrderMarkAndLatin1FilesGiveTheSameNames) {
  // The byte order mark has to be dropped before the first field is compared. If it stuck to
  // "Value", the header would be taken for a record and refused.
  ASSERT_TRUE(Import("\xEF\xBB\xBFValue,ClassName,High,Medium,Low\r\n1,For\xC3\xAAt,1,1,1\r\n", {"Utf8"}));
  // A lone 0xEA followed by "t" is not valid UTF-8, so the file has to be read as 8-bit text,
  // where that byte is the same letter.
  ASSERT_TRUE(Import("1,For\xEAt,1,1,1\r\n", {"Latin1"}));
  EXPECT_EQ(props.ISLCDefs().Find("Utf8")->LCClasses().Item(1).LCName(), "For\xC3\xAAt");
  EXPECT_EQ(props.ISLCDefs().Find("Latin1")->LCClasses().Item(1).LCName(), "For\xC3\xAAt");
}

// A spreadsheet's 8-bit export: 0x96 is an en dash, 0x92 a right quote, 0x80 the euro sign.
TEST_F(ImportTest, Windows1252FileGivesItsPunctuationNotControlCharacters) {
  // The literal is split after \x96 because a hex escape takes in every hex digit that follows,
  // and "2019" would become part of it.
  ASSERT_TRUE(Import("1,2001\x96" "2019 \x80 Rock\x92s,1,1,1\r\n")) << prompts.Describe();
  EXPECT_EQ(Imported().Item(1).LCName(), "2001\xE2\x80\x93" "2019 \xE2\x82\xAC Rock\xE2\x80\x99s");
  // The store holds the UTF-8 form, not the bytes of the imported file.
  EXPECT_NE(quaro::test::ReadFile(store).find("2001\xE2\x80\x93" "2019 \xE2\x82\xAC Rock\xE2\x80\x99s"),
            std::string::npos);
}

// A run on a set holding a value twice stops; the import names both lines.
TEST_F(ImportTest, RepeatedClassValueIsRefusedNamingTheValueAndBothLines) {
  struct Case {
    const char* content;
    std::string detail;
  } cases[] = {
      {"Value,ClassName,High,Medium,Low\r\n21,A,1,1,1\r\n22,B,1,1,1\r\n21,C,2,2,2\r\n",
       ", line 4. The value 21 is already given on line 2."},
      {"7,A,1,1,1\n8,B,1,1,1\n9,C,1,1,1\n8.0,D,1,1,1\n7,E,1,1,1\n", ", line 4. The value 8 is already given on line 2."},
      {"0,A,1,1,1\r\nVALUE,x,x,x,x\r\n 0,B,1,1,1\r\n", ", line 3. The value 0 is already given on line 1."},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Import(c.content)) << c.content;
    ASSERT_EQ(prompts.Messages().size(), 1u) << c.content;
    EXPECT_EQ(prompts.Messages()[0].text, "Duplicate class value in import file " + input.string() + c.detail);
    EXPECT_EQ(prompts.Messages()[0].style, 16);
    EXPECT_EQ(prompts.Messages()[0].title, "Coefficient Import Unsuccessful");
    // The cases share one document, so this also shows that the earlier cases left nothing behind.
    EXPECT_EQ(SetNames(props), std::vector<std::string>{"Existing"});
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(quaro::test::ReadFile(store), storeBytes);
  }
}

TEST_F(ImportTest, SetNameWithAControlCharacterIsAskedAgain) {
  // The refused name does not end the import: the prompt comes back and the second answer is used.
  ASSERT_TRUE(Import("1,A,1,1,1\r\n", {"Bad\x01name", "Good"}));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0], (ui::ShownMessage{"Coefficient Set name can't hold a control character. Please reenter.", 48, ""}));
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"Existing", "Good"}));
}

TEST_F(ImportTest, StoreChangedByAnotherProgramSinceItWasReadIsLeftAsItIs) {
  StoreSession session(store);
  clsISModelProperties read;
  // Load ties the session to the store as it stands now. The write below then goes past the
  // session, and the import has to notice the difference before it saves.
  ASSERT_TRUE(session.Load(read));
  const std::string theirs =
      "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Theirs</LCType></ISLCDef></ISLCDefs></ISModelProperties>";
  quaro::test::WriteFile(store, theirs);
  quaro::test::WriteFile(input, "1,A,1,1,1\r\n");
  prompts.InputWith("New");
  EXPECT_FALSE(ImportCoeffsFromFile(prompts, read, input, session, nullptr));
  // The refusal shows in the return value alone; the message about a failed save would be
  // misleading here.
  EXPECT_TRUE(prompts.Messages().empty()) << "not a failed write: " << prompts.Describe();
  EXPECT_EQ(quaro::test::ReadFile(store), theirs);
}

TEST_F(ImportTest, BadRecordShowsWhyAndLeavesDocumentListAndStoreUnchanged) {
  // The line of the bad record follows the path.
  struct Case {
    const char* content;
    std::string first;
    std::string detail;
  } cases[] = {
      {"1,A,1,1,1\r\n\r\n", "Incorrect number of fields detected in your import file ", ", line 2. "},
      {"1,A,1,1,1,1\r\n", "Incorrect number of fields detected in your import file ", ", line 1. "},
      {"1,A;1;1;1\r\n", "Incorrect number of fields detected in your import file ", ", line 1. "},
      {"one,A,1,1,1\r\n", "Invalid or incorrectly formated data in import file ", ", line 1. "},
      {"Value,ClassName,High,Medium,Low\r\n1,A,1,1,1\r\n2,B,1,x,1\r\n",
       "Invalid or incorrectly formated data in import file ", ", line 3. "},
      {"2.5,A,1,1,1\r\n", "Invalid class ID in the Value column within import file ",
       ", line 1. Class ID must be a positive integer. "},
      {"-1,A,1,1,1\r\n", "Invalid class ID in the Value column within import file ",
       ", line 1. Class ID must be a positive integer. "},
      {"1,A,1,1,100.5\r\n", "Invalid coefficient in import file ",
       ", line 1. Coefficients must be between 0-100 (inclusive). "},
      {"1,A,-0.5,1,1\r\n", "Invalid coefficient in import file ",
       ", line 1. Coefficients must be between 0-100 (inclusive). "},
      {"3000000000,A,1,1,1\r\n", "Invalid class ID in the Value column within import file ",
       ", line 1. Class ID must be a positive integer. "},
      // The value is tested before the coefficients.
      {"-1,A,200,1,1\r\n", "Invalid class ID in the Value column within import file ",
       ", line 1. Class ID must be a positive integer. "},
      // Control characters other than tab can't go into the store.
      {"1,A,1,1,1\n2,Line\nbreak,1,1,1\n", "Incorrect number of fields detected in your import file ", ", line 2. "},
      {"1,Bell\x07,1,1,1\n", "Invalid or incorrectly formated data in import file ",
       ", line 1. A class name can't hold a control character other than tab. "},
      // In quotes a line break stays in the name, which then can't be stored.
      {"1,A,1,1,1\n2,\"Line\r\nbreak\",1,1,1\n", "Invalid or incorrectly formated data in import file ",
       ", line 2. A class name can't hold a control character other than tab. "},
      // Quotes that don't close a field where RFC 4180 wants them to.
      {"1,A,1,1,1\r\n2,\"B\"x,1,1,1\r\n", "Invalid or incorrectly formated data in import file ",
       ", line 2. A field in quotes must end with a quote followed by a comma or the end of the line; a quote "
       "inside it is written twice. "},
      {"1,\"A,1,1,1\r\n2,B,1,1,1\r\n", "Invalid or incorrectly formated data in import file ",
       ", line 1. A field in quotes must end with a quote followed by a comma or the end of the line; a quote "
       "inside it is written twice. "},
      {"1,A,1,1,1\n2,Es\x1b[0m,1,1,1\n", "Invalid or incorrectly formated data in import file ",
       ", line 2. A class name can't hold a control character other than tab. "},
      {"1,Next line \xC2\x85,1,1,1\n", "Invalid or incorrectly formated data in import file ",
       ", line 1. A class name can't hold a control character other than tab. "},
      {"1,Del\x7f,1,1,1\n", "Invalid or incorrectly formated data in import file ",
       ", line 1. A class name can't hold a control character other than tab. "},
  };
  // No reset is needed between cases, since a refused file adds nothing to the document or the
  // list.
  for (const Case& c : cases) {
    EXPECT_FALSE(Import(c.content)) << c.content;
    ASSERT_EQ(prompts.Messages().size(), 1u) << c.content;
    EXPECT_EQ(prompts.Messages()[0].text, c.first + input.string() + c.detail + kExpectation) << c.content;
    EXPECT_EQ(prompts.Messages()[0].style, 16);
    EXPECT_EQ(prompts.Messages()[0].title, "Coefficient Import Unsuccessful");
    EXPECT_EQ(SetNames(props), std::vector<std::string>{"Existing"}) << c.content;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(quaro::test::ReadFile(store), storeBytes);
  }
}

TEST_F(ImportTest, NameMustBeUniqueExactlyAndAnEmptyAnswerEndsTheImport) {
  // Names are compared with case: "Existing" is taken, "existing" is not.
  ASSERT_TRUE(Import("1,A,1,1,1\r\n", {"Existing", "existing"}));
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text, "Coefficient Set name must be unique. Please reenter.");
  EXPECT_EQ(prompts.Messages()[0].style, 48);
  EXPECT_EQ(prompts.Messages()[0].title, "");
  EXPECT_EQ(prompts.Count(ui::PromptKind::Input), 2);
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"Existing", "existing"}));

  // Read again because the import above changed the store, so storeBytes no longer fits.
  std::string bytes = quaro::test::ReadFile(store);
  // With no name given the import returns false and shows no message, as for a user who changes
  // their mind.
  EXPECT_FALSE(Import("1,A,1,1,1\r\n", {}));
  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"Existing", "existing"}));
  EXPECT_EQ(quaro::test::ReadFile(store), bytes);
}

TEST_F(ImportTest, UnwritableStoreKeepsTheSetAndSaysSo) {
  // A folder in the store's place can't be overwritten by a file, whatever rights the test runs
  // with. A read-only file would not stop root.
  store = dir / "blocked";
  fs::create_directory(store);
  // Starts as the opposite of the expected result, so the check below fails if the call never
  // assigns it.
  bool imported = true;
  test::ReportsOf([&] { imported = Import("1,A,1,1,1\r\n"); });
  EXPECT_FALSE(imported);
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_EQ(prompts.Messages()[0].text,
            "Failed To Save XML - verify the permissions to write to file '" + store.string() + "'.");
  EXPECT_EQ(prompts.Messages()[0].style, 17);
  EXPECT_EQ(prompts.Messages()[0].title, "Coefficient Import Unsuccessful");
  // Unlike a refused text, a failed save does not take the set back: it stays in the document and
  // in the list, and the message tells the user that the file was not written.
  EXPECT_EQ(SetNames(props), (std::vector<std::string>{"Existing", "New"}));
  EXPECT_EQ(list, std::vector<std::string>{"New"});
}

TEST_F(ImportTest, MissingFileIsReportedAndAddsNothing) {
  prompts.InputWith("New");
  StoreSession session(store);
  bool imported = true;
  auto reports = test::ReportsOf(
      [&] { imported = ImportCoeffsFromFile(prompts, props, dir / "absent.csv", session, nullptr); });
  EXPECT_FALSE(imported);
  ASSERT_EQ(reports.size(), 1u);
  // The one report names the routine that failed, between a tab and the line end.
  EXPECT_NE(reports[0].find("\tImportCoeffsFromFile basISModelPropsUtil \r\n"), std::string::npos) << reports[0];
  EXPECT_EQ(SetNames(props), std::vector<std::string>{"Existing"});
}

TEST(ExportTest, WritesHeaderAndOneLinePerClassAndReimportsEqual) {
  quaro::test::TempDir dir;
  clsISModelProperties props;
  props.ISLCDefs().Add(test::MakeSet("Other", {MakeClass(5, "no", 0, 0, 0)}));
  // 33.333333f is written with seven significant digits, as 33.33333. The name " b" keeps its
  // leading blank in the file.
  props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(2, "Class A", 90, 85.5f, 80), MakeClass(7, " b", 33.333333f, 0, 100)}));
  // A second set with the same name: the export takes the first match, so class 9 must not turn up
  // in the file.
  props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(9, "second S", 1, 1, 1)}));
  ui::ScriptedPrompts prompts;
  ASSERT_TRUE(ExportCoeffsToFile(prompts, props, "S", dir / "out.txt"));
  EXPECT_EQ(quaro::test::ReadFile(dir / "out.txt"),
            "Value,ClassName,High,Medium,Low\r\n2,Class A,90,85.5,80\r\n7, b,33.33333,0,100\r\n");

  prompts.InputWith("S copy");
  StoreSession store(dir / "isprops.xml");
  ASSERT_TRUE(ImportCoeffsFromFile(prompts, props, dir / "out.txt", store, nullptr));
  // Three sets were there before, so the imported copy is the fourth.
  const clsLCClasses& copy = props.ISLCDefs().Item(4).LCClasses();
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Item(1), props.ISLCDefs().Item(2).LCClasses().Item(1));
  EXPECT_EQ(copy.Item(2).LCName(), " b");
  // This class is checked field by field because it does not come back equal: the float read from
  // "33.33333" is not the one that was exported.
  EXPECT_EQ(copy.Item(2).LCHigh(), 33.33333f);

  // "s" does not match "S". An unknown set is no error for the export, which returns true and
  // writes the header line alone.
  ASSERT_TRUE(ExportCoeffsToFile(prompts, props, "s", dir / "none.txt"));
  EXPECT_EQ(quaro::test::ReadFile(dir / "none.txt"), "Value,ClassName,High,Medium,Low\r\n");
}

TEST(ExportTest, NamesWithCommasAndQuotesAreQuotedAndReimportEqual) {
  quaro::test::TempDir dir;
  clsISModelProperties props;
  // Commas and quotes need quoting in the file. A tab does not, and it is the one control
  // character a class name may hold.
  props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(21, "Developed, Open Space", 19, 10, 5),
                                           MakeClass(22, "The \"Big\" Lot", 49, 35, 20), MakeClass(23, "Tab\there", 1, 1, 1)}));
  ui::ScriptedPrompts prompts;
  ASSERT_TRUE(ExportCoeffsToFile(prompts, props, "S", dir / "out.csv"));
  EXPECT_EQ(quaro::test::ReadFile(dir / "out.csv"),
            "Value,ClassName,High,Medium,Low\r\n21,\"Developed, Open Space\",19,10,5\r\n"
            "22,\"The \"\"Big\"\" Lot\",49,35,20\r\n23,Tab\there,1,1,1\r\n");

  prompts.InputWith("S copy");
  StoreSession store(dir / "isprops.xml");
  ASSERT_TRUE(ImportCoeffsFromFile(prompts, props, dir / "out.csv", store, nullptr)) << prompts.Describe();
  const clsLCClasses& copy = props.ISLCDefs().Find("S copy")->LCClasses();
  const clsLCClasses& exported = props.ISLCDefs().Find("S")->LCClasses();
  ASSERT_EQ(copy.Count(), exported.Count());
  // Whole classes can be compared here, since these coefficients are whole numbers that the text
  // carries exactly.
  for (std::int32_t i = 1; i <= copy.Count(); ++i) EXPECT_EQ(copy.Item(i), exported.Item(i)) << i;
}

// A control character would not come back: the store can't hold it.
TEST(ExportTest, NameTheTextCannotCarryIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      // The name shown with its control character escaped.
      {"Line\nbreak", "Nothing was exported: the class name 'Line\\x0abreak' (value 21) holds a control character, "
                      "which the text file can't carry."},
      {"Bell\x07", "Nothing was exported: the class name 'Bell\\x07' (value 21) holds a control character, "
                   "which the text file can't carry."},
  };
  for (const Case& c : cases) {
    quaro::test::TempDir dir;
    quaro::test::WriteFile(dir / "out.txt", "old content\r\n");
    clsISModelProperties props;
    // Class 11 comes first and could be written. Had the names been checked line by line while
    // writing, the old file would already be lost when class 21 is reached.
    props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(11, "Open Water", 0, 0, 0), MakeClass(21, c.name, 19, 10, 5)}));
    ui::ScriptedPrompts prompts;
    EXPECT_FALSE(ExportCoeffsToFile(prompts, props, "S", dir / "out.txt"));
    EXPECT_EQ(prompts.Messages(), (std::vector<ui::ShownMessage>{{c.message, 48, ""}}));
    EXPECT_EQ(quaro::test::ReadFile(dir / "out.txt"), "old content\r\n");
    // The single entry is out.txt itself, so no half-written helper file stays in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

// A full disk (the file-size limit stands in for it) while writing the new
// file leaves the old one whole; the child process keeps the limit to itself.
TEST(ExportTest, FailedWriteLeavesTheOldFileWhole) {
  quaro::test::TempDir dir;
  const std::string old = "Value,ClassName,High,Medium,Low\r\n1,Old,1,1,1\r\n";
  quaro::test::WriteFile(dir / "out.txt", old);
  clsISModelProperties props;
  clsISLCDef big = test::MakeSet("Big", {});
  // Each line takes at least 22 bytes, so 200 classes need more than 4400 bytes, far beyond the
  // 512 allowed below.
  for (int c = 0; c < 200; ++c) big.LCClasses().Add(MakeClass(c, "class " + std::to_string(c), 90, 50.5f, 10));
  props.ISLCDefs().Add(std::move(big));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default the signal for passing the size limit ends the process. Ignored, it lets the
    // write fail with an error that the export can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    ui::ScriptedPrompts prompts;
    bool exported = ExportCoeffsToFile(prompts, props, "Big", dir / "out.txt");
    // _exit leaves at once, without running destructors or the remaining tests in the child, which
    // shares the folder with the parent. The code is turned round: 0 means that the export
    // reported its failure.
    _exit(exported ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so this comes before WEXITSTATUS is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not report failure";
  EXPECT_EQ(quaro::test::ReadFile(dir / "out.txt"), old);
  // The failed attempt must not leave its unfinished file next to the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ExportTest, ReadOnlyFileIsNotReplaced) {
  // Root may write to a file whatever its permission bits say, so the read-only file below would
  // not hold it back. The test is then run again as an unprivileged user and that run's result is
  // taken over.
  if (quaro::test::RunningAsRoot()) {
    const quaro::test::ChildResult child = quaro::test::RerunAsNobody();
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    return;
  }
  quaro::test::TempDir dir;
  quaro::test::WriteFile(dir / "out.txt", "kept\r\n");
  // Replaces the permission bits, leaving the owner the right to read and nothing else. The folder
  // stays writable, so an export that swaps in a new file has to look at the old file's rights
  // itself.
  fs::permissions(dir / "out.txt", fs::perms::owner_read);
  clsISModelProperties props;
  props.ISLCDefs().Add(test::MakeSet("S", {MakeClass(1, "A", 1, 1, 1)}));
  ui::ScriptedPrompts prompts;
  bool exported = true;
  auto reports = test::ReportsOf([&] { exported = ExportCoeffsToFile(prompts, props, "S", dir / "out.txt"); });
  EXPECT_FALSE(exported);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("\t70\r\n"), std::string::npos) << reports[0];
  EXPECT_EQ(quaro::test::ReadFile(dir / "out.txt"), "kept\r\n");
}

TEST(ExportTest, UncreatableFileIsReported) {
  // The document has no set "S", but that alone would not fail; the missing folder is what stops
  // the export.
  clsISModelProperties props;
  ui::ScriptedPrompts prompts;
  bool exported = true;
  auto reports =
      test::ReportsOf([&] { exported = ExportCoeffsToFile(prompts, props, "S", "/nonexistent/folder/out.txt"); });
  EXPECT_FALSE(exported);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("\tExportCoeffsToFile basISModelPropsUtil \r\n"), std::string::npos);
}

}  // namespace
}  // namespace quaro::coefficients
