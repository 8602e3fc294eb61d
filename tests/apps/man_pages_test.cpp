// The man pages and the completion are made from the programs' --help at
// build time: every long option a program's help lists is in its page, and
// the run's options are offered by the completion.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fixtures.h"

namespace quaro::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> LongOptions(const std::string& text) {
  static const std::regex option("--[A-Za-z][A-Za-z0-9-]*");
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) found.insert(it->str());
  return found;
}

// The page as a reader sees its words: roff's escaped minus signs and font
// changes taken out.
std::string PageText(const fs::path& page) {
  std::string text = ReadFile(page);
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return text;
}

struct Page {
  std::string file;
  std::string program;
  std::vector<std::string> commands;  // each a help text that goes into the page
};

TEST(ManPages, ListEveryOptionOfTheirProgramsHelp) {
  const fs::path man = fs::path(QUARO_BINARY_DIR) / "man";
  for (const Page& page :
       {Page{"quaro.1", "quaro", {""}}, Page{"quaro-run.1", "quaro", {"run"}},
        Page{"quaro-coefficients.1",
             "quaro",
             {"coefficients", "coefficients list", "coefficients show", "coefficients export", "coefficients import",
              "coefficients merge", "coefficients calibrate"}},
        Page{"quaro-desktop.1", "quaro-desktop", {""}}}) {
    ASSERT_TRUE(fs::exists(man / page.file)) << page.file;
    const std::string text = PageText(man / page.file);
    for (const std::string& command : page.commands) {
      std::vector<std::string> argv{(BinDir() / page.program).string()};
      for (std::size_t start = 0; !command.empty() && start <= command.size();) {
        const std::size_t end = std::min(command.find(' ', start), command.size());
        argv.push_back(command.substr(start, end - start));
        start = end + 1;
      }
      argv.push_back("--help");
      const ChildResult help = RunChild(argv, {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
      ASSERT_EQ(help.exitCode, 0) << page.program << " " << command << ": " << help.err;
      const std::set<std::string> options = LongOptions(help.out);
      EXPECT_GE(options.size(), 1u) << page.program << " " << command;
      for (const std::string& option : options) {
        EXPECT_NE(text.find(option), std::string::npos) << page.file << " lacks " << option << " of '" << command << "'";
      }
    }
  }
}

TEST(ManPages, CompletionOffersTheRunsOptionsAndChoices) {
  const fs::path script = fs::path(QUARO_BINARY_DIR) / "man" / "quaro.bash";
  ASSERT_TRUE(fs::exists(script));
  struct Case {
    std::string words;  // the command line so far, the last word being completed
    std::string expected;
  };
  for (const Case& c : {Case{"quaro run --keep", "--keep-temp"}, Case{"quaro run --coefficient Calc", "Calculate"},
                        Case{"quaro coefficients me", "merge"}, Case{"quaro --inst", "--install-dir"},
                        Case{"quaro run --units F", "Feet"},
                        // --config and --install-dir are taken after a command as well.
                        Case{"quaro --conf", "--config"}, Case{"quaro coefficients show --conf", "--config"},
                        Case{"quaro run --out x.shp --conf", "--config"}}) {
    const std::string program = "source '" + script.string() + "'; COMP_WORDS=(" + c.words +
                                "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quaro; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const ChildResult result = RunChild({"/bin/bash", "-c", program});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.expected + "\n") << c.words;
  }
}

}  // namespace
}  // namespace quaro::test
