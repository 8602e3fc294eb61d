/*
 * Runs the quaro program as a child process and checks its coefficients commands from the outside:
 * exit code, standard output, standard error and the bytes of the store file. Tests that change a
 * store work on a copy of the shipped one in a temporary folder, so they don't affect each other
 * or the source tree. Exit code 2 stands for a refused command line or choice, 1 for a command
 * that failed on its data. The tests of simultaneous use feed a command through a named pipe,
 * which holds it between reading and saving the store for as long as the test needs.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_quaro.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of the default store to work on.
struct StoreCopy {
  // Must stay declared before store: members are initialised in declaration order, and the
  // initialiser of store builds its path from this folder.
  TempDir dir;
  fs::path store = dir / "isprops.xml";
  StoreCopy() { fs::copy_file(SourceDir() / "data" / "etc" / "isprops.xml", store); }
  // Puts the action after the store option, so Args({"list"}) gives coefficients --store <copy>
  // list. A test that leaves this out and calls RunQuaro directly works on the installation's
  // store instead.
  std::vector<std::string> Args(std::vector<std::string> action) const {
    std::vector<std::string> args{"coefficients", "--store", store.string()};
    args.insert(args.end(), action.begin(), action.end());
    return args;
  }
};

TEST(QuaroCli, HelpOfEveryCommandHasAnExampleAndVersionIsPrinted) {
  const std::vector<std::vector<std::string>> helps = {
      {"--help"},
      {"coefficients", "--help"},
      {"coefficients", "list", "--help"},
      {"coefficients", "show", "--help"},
      {"coefficients", "export", "--help"},
      {"coefficients", "import", "--help"},
      {"coefficients", "merge", "--help"},
      {"coefficients", "calibrate", "--help"}};
  for (const auto& args : helps) {
    ProcessResult r = RunQuaro(args);
    EXPECT_EQ(r.exitCode, 0) << args.back();
    EXPECT_TRUE(Contains(r.out, "Example")) << r.out;
  }
  ProcessResult version = RunQuaro({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(Contains(version.out, "quaro 1.")) << version.out;
}

TEST(QuaroCli, UsageErrorsExitWithTwo) {
  // One fault per row: no command, no action, an import without --name, an unknown option, show
  // without a set, an empty name, and the two calibrations. Where an option needs an input, a
  // README of the source tree is given, so that a file that doesn't exist is not the reason for
  // the refusal.
  const std::vector<std::vector<std::string>> bad = {
      {}, {"coefficients"}, {"coefficients", "import", "x.csv"}, {"coefficients", "list", "--bogus"},
      {"coefficients", "show"}, {"coefficients", "import", "--name", "", (SourceDir() / "data" / "README.md").string()},
      // --within needs --field, and a calibration needs both grids and a name.
      {"coefficients", "calibrate", "--landcover", (SourceDir() / "README.md").string(), "--impervious",
       (SourceDir() / "README.md").string(), "--name", "X", "--within", (SourceDir() / "README.md").string()},
      {"coefficients", "calibrate", "--landcover", (SourceDir() / "README.md").string(), "--name", "X"}};
  for (const auto& args : bad) {
    ProcessResult r = RunQuaro(args);
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args.back()) << r.err;
  }
}

TEST(QuaroCli, ListReadsTheInstallationStoreOrTheOneGiven) {
  ProcessResult installed = RunQuaro({"coefficients", "list"});
  ASSERT_EQ(installed.exitCode, 0) << installed.err;
  // One line per set in the order of the store: name, tab, number of classes. The counts are those
  // of the shipped store, so a class added there has to be added here and in the other lists of
  // this file.
  EXPECT_EQ(installed.out, "NLCD 2001-2019\t20\nC-CAP\t24\n");

  TempDir other;
  fs::create_directories(other / "etc");
  // A set without any LCClasses element is still a set and is listed with 0 classes.
  WriteFile(other / "etc" / "isprops.xml",
            "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Only</LCType></ISLCDef></ISLCDefs></ISModelProperties>");
  ProcessResult elsewhere = RunQuaro({"--install-dir", other.path().string(), "coefficients", "list"});
  EXPECT_EQ(elsewhere.exitCode, 0);
  EXPECT_EQ(elsewhere.out, "Only\t0\n");

  // A store that can't be found is a failure of the command, not of its usage: exit code 1, with
  // the file named in the message.
  ProcessResult missing = RunQuaro({"coefficients", "--store", (other / "absent.xml").string(), "list"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(Contains(missing.err, "absent.xml")) << missing.err;
}

TEST(QuaroCli, ExportThenImportOfTheNlcdSetGivesAnEqualSet) {
  StoreCopy copy;
  fs::path text = copy.dir / "nlcd.csv";
  ProcessResult exported = RunQuaro(copy.Args({"export", "NLCD 2001-2019", text.string()}));
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // The file is compared with its CR LF line ends. The first expected text pins the header and the
  // row after it; the second starts with the previous row's line end, so it matches a complete
  // line only.
  EXPECT_TRUE(Contains(ReadFile(text), "Value,ClassName,High,Medium,Low\r\n11,Open Water,0,0,0\r\n"));
  EXPECT_TRUE(Contains(ReadFile(text), "\r\n22,Developed Low Intensity,49,35,20\r\n"));

  ProcessResult imported = RunQuaro(copy.Args({"import", text.string(), "--name", "NLCD copy"}));
  ASSERT_EQ(imported.exitCode, 0) << imported.err;

  ProcessResult original = RunQuaro(copy.Args({"show", "NLCD 2001-2019"}));
  ProcessResult again = RunQuaro(copy.Args({"show", "NLCD copy"}));
  ASSERT_EQ(original.exitCode, 0);
  // show prints the classes of a set but not its name, which is why the outputs of two sets with
  // different names can be compared as they are.
  EXPECT_EQ(again.out, original.out);
  EXPECT_TRUE(Contains(original.out, "Developed High Intensity")) << original.out;
  EXPECT_EQ(RunQuaro(copy.Args({"list"})).out, "NLCD 2001-2019\t20\nC-CAP\t24\nNLCD copy\t20\n");
}

TEST(QuaroCli, FailedCommandsSayWhyExitWithOneAndLeaveTheStore) {
  StoreCopy copy;
  const std::string before = ReadFile(copy.store);
  fs::path bad = copy.dir / "bad.csv";
  // The first row is valid and the second holds a coefficient of 200, so the whole file has to be
  // refused and not just cut short at the bad row.
  WriteFile(bad, "1,A,10,5,1\r\n2,B,200,10,2\r\n");

  ProcessResult badFile = RunQuaro(copy.Args({"import", bad.string(), "--name", "New"}));
  EXPECT_EQ(badFile.exitCode, 1);
  EXPECT_TRUE(Contains(badFile.err, "Coefficient Import Unsuccessful")) << badFile.err;
  EXPECT_TRUE(Contains(badFile.err, "Invalid coefficient in import file " + bad.string())) << badFile.err;

  // Without the second row the same file is valid, which leaves the name as the only thing to
  // refuse.
  WriteFile(bad, "1,A,10,5,1\r\n");
  ProcessResult nameInUse = RunQuaro(copy.Args({"import", bad.string(), "--name", "C-CAP"}));
  EXPECT_EQ(nameInUse.exitCode, 1);
  EXPECT_TRUE(Contains(nameInUse.err, "Coefficient Set name must be unique. Please reenter.")) << nameInUse.err;

  // A set the store doesn't have is a refused choice, as for quaro run --set.
  ProcessResult unknown = RunQuaro(copy.Args({"show", "c-cap"}));
  // The store has C-CAP, so this also pins that set names are matched with regard to case.
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(Contains(unknown.err, "c-cap")) << unknown.err;

  ProcessResult noOverwrite = RunQuaro(copy.Args({"export", "C-CAP", bad.string()}));
  EXPECT_EQ(noOverwrite.exitCode, 1);
  EXPECT_TRUE(Contains(noOverwrite.err, "--overwrite")) << noOverwrite.err;
  // The refused export must not have touched the existing file. Only then is it replaced, with
  // --overwrite, by the next command.
  EXPECT_EQ(ReadFile(bad), "1,A,10,5,1\r\n");
  EXPECT_EQ(RunQuaro(copy.Args({"export", "C-CAP", bad.string(), "--overwrite"})).exitCode, 0);

  // Compared once at the end, byte for byte, so it covers each command above, the successful
  // export included.
  EXPECT_EQ(ReadFile(copy.store), before);
}

TEST(QuaroCli, MergeOfTheStoreIntoItselfAppendsCopiesWithATwo) {
  StoreCopy copy;
  ProcessResult merged = RunQuaro(copy.Args({"merge", copy.store.string()}));
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  // The new names go to standard output and the notice to standard error. The 2 is appended
  // without a space, so NLCD 2001-2019 becomes NLCD 2001-20192.
  EXPECT_EQ(merged.out, "NLCD 2001-20192\nC-CAP2\n");
  EXPECT_TRUE(Contains(merged.err, "A '2' was appended to the names of all duplicates.")) << merged.err;
  EXPECT_EQ(RunQuaro(copy.Args({"list"})).out, "NLCD 2001-2019\t20\nC-CAP\t24\nNLCD 2001-20192\t20\nC-CAP2\t24\n");
}

// The input is a pipe, so the command sits between reading the store and
// saving it until the test has changed the store, as another program would.
TEST(QuaroCli, StoreChangedByAnotherProgramMeanwhileIsLeftAsThatProgramWroteIt) {
  struct Case {
    const char* action;
    std::string input;
  } cases[] = {
      {"import", "1,Imported,1,2,3\r\n"},
      {"merge", "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Merged</LCType></ISLCDef></ISLCDefs></ISModelProperties>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    StoreCopy copy;
    fs::path pipe = copy.dir / "input";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> action{c.action, pipe.string()};
    // Only import takes a name from the command line; merge takes the names from its input.
    if (std::string(c.action) == "import") action.insert(action.end(), {"--name", "New"});
    // The lambda refers to copy and action. Both are declared before the future, whose destructor
    // waits for the task, so they outlive it even when an assertion leaves the loop early.
    std::future<ProcessResult> running = std::async(std::launch::async, [&] { return RunQuaro(copy.Args(action)); });

    // The pipe opens for writing once the command opens it for reading, after it has read the store.
    int fd = -1;
    // Opening a pipe for writing without blocking fails as long as nobody has it open for reading.
    // wait_for is both the pause between tries and the check for a command that ended early; 3000
    // tries of 10 ms give it about 30 seconds.
    for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
      fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0 && running.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
    }
    ASSERT_GE(fd, 0) << "the command never read its input: " << running.get().err;
    const std::string other =
        "<ISModelProperties><ISLCDefs><ISLCDef><LCType>Other</LCType></ISLCDef></ISLCDefs></ISModelProperties>";
    // The store has to change here, while the command waits for its input: any earlier and it
    // might read the new store, any later and it might have saved already.
    WriteFile(copy.store, other);
    // Clears O_NONBLOCK, so that the write below waits for room in the pipe instead of coming back
    // short.
    fcntl(fd, F_SETFL, 0);
    EXPECT_EQ(write(fd, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    // The reader sees the end of its input only when the writing end is closed. Without this the
    // command would go on waiting, and the get below with it.
    close(fd);

    ProcessResult result = running.get();
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.err, "quaro: the coefficient store '" + copy.store.string() +
                                         "' was changed by another program while this command ran; nothing was "
                                         "saved, run the command again"))
        << result.err;
    EXPECT_EQ(ReadFile(copy.store), other);
  }
}

// Each round starts two imports into one store at once; both wait their
// turn, and every set whose import exited 0 is in the store (before: both
// exited 0 and one set was lost in about a fourth of the rounds).
TEST(QuaroCli, TwoImportsAtOnceIntoOneStoreBothLandInEachOf50Rounds) {
  StoreCopy copy;
  const fs::path file = copy.dir / "two.csv";
  WriteFile(file, "1,One,1,2,3\r\n2,Two,4,5,6\r\n");
  // The sets already in the shipped store; each import that succeeds adds its own line in the
  // rounds below.
  std::vector<std::string> expected{"C-CAP\t24", "NLCD 2001-2019\t20"};
  for (int round = 1; round <= 50; ++round) {
    std::vector<std::future<ProcessResult>> running;
    for (const char* who : {"A ", "B "}) {
      std::vector<std::string> args = copy.Args({"import", file.string(), "--name", who + std::to_string(round)});
      // args is captured by value because the vector ends with this pass of the loop while the
      // task is still running.
      running.push_back(std::async(std::launch::async, [args] { return RunQuaro(args); }));
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
      ProcessResult result = running[i].get();
      EXPECT_EQ(result.exitCode, 0) << "round " << round << ": " << result.err;
      // Index 0 is the A import and 1 the B import, in the order they were started. A line for
      // round 7 reads "A 7", tab, 2, since the file has two classes.
      if (result.exitCode == 0) expected.push_back((i == 0 ? "A " : "B ") + std::to_string(round) + "\t2");
    }
  }
  ProcessResult listed = RunQuaro(copy.Args({"list"}));
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::vector<std::string> lines;
  std::istringstream out(listed.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // Which import of a round lands first is open, so both lists are sorted. Comparing whole lists
  // shows a lost set as well as one stored twice.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

// The first import sits between its read of the store and its save (its
// input is a pipe); the second waits for it instead of being refused, or
// of the first being refused, and both sets land, in that order.
TEST(QuaroCli, AnImportWaitsForOneThatIsBetweenItsReadAndItsSave) {
  StoreCopy copy;
  const fs::path pipe = copy.dir / "input";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::future<ProcessResult> first = std::async(std::launch::async, [&] {
    return RunQuaro(copy.Args({"import", pipe.string(), "--name", "First"}));
  });
  // Not inherited by the second import, or the first would never see the end of its input.
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
    fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && first.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) break;
  }
  ASSERT_GE(fd, 0) << "the first import never read its input: " << first.get().err;

  const fs::path file = copy.dir / "second.csv";
  WriteFile(file, "5,Five,1,2,3\r\n");
  std::future<ProcessResult> second = std::async(std::launch::async, [&] {
    return RunQuaro(copy.Args({"import", file.string(), "--name", "Second"}));
  });
  // Still running after a second means the second import is waiting. The get in the message is
  // evaluated only if the expectation fails, when the import has already ended, so it doesn't
  // block a passing test.
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(1000)), std::future_status::timeout)
      << "the second import did not wait: " << second.get().err;

  const std::string input = "1,Imported,1,2,3\r\n";
  fcntl(fd, F_SETFL, 0);
  EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Ends the first import's input. It has to come before both gets, since the first import waits
  // for this and the second for the first.
  close(fd);
  ProcessResult firstResult = first.get();
  ProcessResult secondResult = second.get();
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.err;
  EXPECT_EQ(secondResult.exitCode, 0) << secondResult.err;
  EXPECT_EQ(RunQuaro(copy.Args({"list"})).out, "NLCD 2001-2019\t20\nC-CAP\t24\nFirst\t1\nSecond\t1\n");
}

// Names a store gives with control characters (written as character
// references, which the parser takes) reach the terminal escaped.
TEST(QuaroCli, ListAndShowPrintAStoresControlCharactersEscaped) {
  TempDir dir;
  const fs::path store = dir / "isprops.xml";
  // The references stand for escape, bell, tab, the C1 control 9B, delete and line feed. The last
  // name holds a c with cedilla and an en dash in UTF-8, which must come out unchanged. Its
  // literal is split because a, d and e are hexadecimal digits and would otherwise be read as part
  // of the \xA7 escape.
  WriteFile(store,
            "<ISModelProperties><ISLCDefs>"
            "<ISLCDef><LCType>Red&#27;[31m alert</LCType><LCClasses><LCClass ID=\"1\">"
            "<LCName>Bell&#7; and tab&#9;here</LCName><LCHigh>1</LCHigh><LCMed>2</LCMed><LCLow>3</LCLow>"
            "</LCClass></LCClasses></ISLCDef>"
            "<ISLCDef><LCType>Clear&#x9b;2J screen&#127;</LCType></ISLCDef>"
            "<ISLCDef><LCType>Two&#10;lines</LCType></ISLCDef>"
            "<ISLCDef><LCType>Fa\xC3\xA7" "ade \xE2\x80\x93 plain</LCType></ISLCDef>"
            "</ISLCDefs></ISModelProperties>");
  // Works on bytes, so it can't look for C1 controls: bytes from 0x80 up are also parts of
  // ordinary UTF-8 letters. Line feeds are allowed because they end the output's own lines.
  auto noControlCharacter = [](const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && c != '\n') || byte == 0x7F;
    });
  };
  ProcessResult listed = RunQuaro({"coefficients", "--store", store.string(), "list"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "Red\\x1b[31m alert\t1\n"
            "Clear\\u009b2J screen\\x7f\t0\n"
            "Two\\x0alines\t0\n"
            "Fa\xC3\xA7" "ade \xE2\x80\x93 plain\t0\n");

  // The set is asked for by its real name with the escape byte in it, not by the form that list
  // prints.
  ProcessResult shown = RunQuaro({"coefficients", "--store", store.string(), "show", "Red\x1b[31m alert"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "     Value  ClassName                      High     Medium        Low\n"
            "         1  Bell\\x07 and tab\\x09here          1          2          3\n");
  EXPECT_TRUE(noControlCharacter(shown.out)) << shown.out;
}

// The reader's limit: no command crashes on a store nested 100,000 levels
// deep (700 kB), each says why it can't read it, and nothing is written.
TEST(QuaroCli, AStoreNested100000LevelsDeepIsRefusedByEveryCommand) {
  StoreCopy copy;
  const fs::path deep = copy.dir / "deep.xml";
  std::string text = "<ISModelProperties>";
  // 99,999 nested elements inside the root make 100,000 levels; at seven bytes for each pair of
  // tags that is the 700 kB.
  for (int i = 1; i < 100000; ++i) text += "<a>";
  for (int i = 1; i < 100000; ++i) text += "</a>";
  text += "</ISModelProperties>";
  WriteFile(deep, text);
  const fs::path csv = copy.dir / "one.csv";
  WriteFile(csv, "1,One,1,2,3\r\n");
  const std::string before = ReadFile(copy.store);
  const std::string deepStore = "--store=" + deep.string();
  // The first four commands open the deep file as their store. merge gets it as input for a good
  // store, so that store is compared afterwards too.
  const std::vector<std::vector<std::string>> commands = {
      {"coefficients", deepStore, "list"},
      {"coefficients", deepStore, "show", "X"},
      {"coefficients", deepStore, "export", "X", (copy.dir / "x.csv").string()},
      {"coefficients", deepStore, "import", csv.string(), "--name", "New"},
      {"coefficients", "--store", copy.store.string(), "merge", deep.string()},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[2]);
    ProcessResult result = RunQuaro(command);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "The file '" + deep.string() +
                                         "' is not a coefficient store: its elements nest more than 256 levels deep"))
        << result.err;
  }
  EXPECT_EQ(ReadFile(deep), text);
  EXPECT_EQ(ReadFile(copy.store), before);
  EXPECT_FALSE(fs::exists(copy.dir / "x.csv"));
}

}  // namespace
}  // namespace quaro::test
