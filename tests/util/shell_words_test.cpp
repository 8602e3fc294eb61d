/*
 * Checks command-line quoting against real shells: a line built by ShellLine is run by sh, dash
 * and bash, and the words they pass on must match the originals byte for byte. ShellWord is also
 * checked for the exact text it writes.
 */
#include "util/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_process.h"

namespace quaro {
namespace {

// What the shell makes of the line: each word it passes on, NUL-ended.
std::string WordsAsTheShellSees(const std::string& shell, const std::string& line) {
  // printf repeats its format for each argument, so each word comes out followed by a NUL. No
  // argument can contain that byte, so blanks, tabs and empty words can't blur the boundaries.
  const test::ChildResult result = test::RunChild({shell, "-c", "printf '%s\\0' " + line});
  EXPECT_EQ(result.exitCode, 0) << shell << ": " << line << ": " << result.err;
  return result.out;
}

TEST(ShellLine, EveryShellReadsBackTheSameBytes) {
  const std::vector<std::string> words = {"run",
                                          "--analysis",
                                          "/data/caf\xe9 \xe8t\xe9/sheds.shp",  // Latin-1
                                          "/data/For\xc3\xaat.shp",               // UTF-8
                                          "Developed High Intensity",
                                          "it's",
                                          "NAME = 'a' AND $HOME `x` \\ \"q\" *?[]{}~!#;&|<>()",
                                          "",
                                          "=x",
                                          "tab\there"};
  std::string expected;
  for (const std::string& word : words) expected += word + '\0';
  const std::string line = ShellLine(words);
  for (const char* shell : {"/bin/sh", "/bin/dash", "/bin/bash"}) {
    EXPECT_EQ(WordsAsTheShellSees(shell, line), expected) << shell << ": " << line;
  }
}

TEST(ShellWord, PlainWordsStayBareAndOthersStayPrintableUtf8) {
  EXPECT_EQ(ShellWord("/data/sample/sheds.shp"), "/data/sample/sheds.shp");
  EXPECT_EQ(ShellWord("--coefficient"), "--coefficient");
  EXPECT_EQ(ShellWord("NLCD 2001-2019"), "'NLCD 2001-2019'");
  // Byte E9 is 351 in octal. The single quotes close before it, printf produces the byte, and new
  // quotes open for ".shp", so the line itself holds no invalid UTF-8.
  EXPECT_EQ(ShellWord("/x/caf\xe9.shp"), "'/x/caf'\"$(printf '\\351')\"'.shp'");
}

}  // namespace
}  // namespace quaro
