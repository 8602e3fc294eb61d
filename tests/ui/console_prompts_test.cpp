/*
 * Runs ConsolePrompts on string streams and checks which source settles a prompt: an answer
 * prepared for its title, the queue, the yes flag, typed input or the cautious fallback. Each test
 * gets new streams from gtest, but within a test output piles up and typed lines are used up from
 * one call to the next, so the order of the calls matters.
 */
#include "ui/console_prompts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace quaro::ui {
namespace {

class ConsolePromptsTest : public ::testing::Test {
 protected:
  ConsolePrompts Make(ConsoleAnswers answers = {}, bool interactive = false) {
    return ConsolePrompts(std::move(answers), out_, in_, interactive);
  }

  std::ostringstream out_;
  std::istringstream in_;
};

TEST_F(ConsolePromptsTest, PrintsTitleOrDefaultCaptionAndTextWithLineBreaks) {
  auto prompts = Make();
  // A lone \r and a \r\n each become one line break, and an empty title brings the default
  // caption.
  EXPECT_EQ(prompts.Message("First line\rsecond\r\nthird", 48, ""), Answer::Ok);
  EXPECT_EQ(out_.str(), std::string(kDefaultCaption) + "\nFirst line\nsecond\nthird\n");
  out_.str("");
  prompts.Message("Done", 64, "Run");
  EXPECT_EQ(out_.str(), "Run\nDone\n");
}

TEST_F(ConsolePromptsTest, UnansweredQuestionOffTerminalTakesSafeAnswerAndSaysSo) {
  in_.str("y\n");  // not a terminal: never read
  auto prompts = Make();
  EXPECT_EQ(prompts.Message("Overwrite?", 4, "Save"), Answer::No);
  EXPECT_EQ(prompts.Message("Go on?", 1), Answer::Cancel);
  EXPECT_EQ(prompts.Message("Disk?", 2), Answer::Abort);
  EXPECT_NE(out_.str().find("Answer: No (no answer given; the safe default)"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("Answer: Cancel"), std::string::npos);
  // The suggested text is not taken unasked: without an answer, the input comes back empty.
  EXPECT_EQ(prompts.Input("Name", "", "Suggested"), "");
  EXPECT_EQ(prompts.OpenFile({}), "");
}

TEST_F(ConsolePromptsTest, TitleAnswersComeFirstThenQueueThenYes) {
  ConsoleAnswers answers;
  answers.byTitle["Store"] = Answer::No;
  answers.messages = {Answer::Cancel, Answer::Retry};
  answers.yes = true;
  auto prompts = Make(answers);
  // Both Store questions get No and take nothing from the queue, so Cancel is still there for the
  // third question. That uses it up: the last box of the same kind gets Ok from the yes flag.
  EXPECT_EQ(prompts.Message("Replace?", 3, "Store"), Answer::No);
  EXPECT_EQ(prompts.Message("Replace again?", 3, "Store"), Answer::No);
  EXPECT_EQ(prompts.Message("Continue?", 1), Answer::Cancel);
  // Retry is not a button of a Yes/No box: passed over, --yes decides.
  EXPECT_EQ(prompts.Message("Delete?", 4), Answer::Yes);
  EXPECT_EQ(prompts.Message("Try again?", 5), Answer::Retry);
  EXPECT_EQ(prompts.Message("OK?", 1), Answer::Ok);
  EXPECT_EQ(prompts.Input("Name", "", "Suggested"), "Suggested");
  EXPECT_NE(out_.str().find("Answer: Yes (--yes)"), std::string::npos) << out_.str();
}

TEST_F(ConsolePromptsTest, TerminalIsAskedUntilAValidAnswerOrEnd) {
  // No button fits maybe, so the choice is offered again; C alone picks Cancel.
  in_.str("maybe\nC\n");
  auto prompts = Make({}, true);
  EXPECT_EQ(prompts.Message("Save changes?", 3), Answer::Cancel);
  EXPECT_NE(out_.str().find("[Y]es/[N]o/[C]ancel? [Y]es/[N]o/[C]ancel? "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("Answer: Cancel (typed)"), std::string::npos);
  // Input exhausted: the safe answer.
  EXPECT_EQ(prompts.Message("Save changes?", 4), Answer::No);
}

TEST_F(ConsolePromptsTest, TerminalInputKeepsDefaultOnEmptyLine) {
  // The empty line gives the suggestion, the second line gives itself, and the end of the input
  // gives an empty string, not the suggestion.
  in_.str("\nOwn name\n");
  auto prompts = Make({}, true);
  EXPECT_EQ(prompts.Input("Name", "New set", "Suggested"), "Suggested");
  EXPECT_EQ(prompts.Input("Name", "New set", "Suggested"), "Own name");
  EXPECT_EQ(prompts.Input("Name", "New set", "Suggested"), "");
  EXPECT_NE(out_.str().find("New set\nName\n[Suggested]: "), std::string::npos) << out_.str();
}

TEST_F(ConsolePromptsTest, FileMustExistRefusesMissingFilesAndDefaultExtensionIsAdded) {
  test::TempDir dir;
  std::string existing = (dir / "set.xml").string();
  { std::ofstream(existing) << "<x/>"; }
  FileDialogOptions open;
  open.fileMustExist = true;
  open.defaultExtension = ".xml";
  ConsoleAnswers answers;
  // One path per dialog, in this order: set gains .xml and is found, missing.xml is refused yet
  // used up, so out is left for the save.
  answers.files = {(dir / "set").string(), (dir / "missing.xml").string(), (dir / "out").string()};
  auto prompts = Make(answers);
  EXPECT_EQ(prompts.OpenFile(open), existing);
  EXPECT_EQ(prompts.OpenFile(open), "");
  EXPECT_NE(out_.str().find("does not exist"), std::string::npos);
  FileDialogOptions save;
  // Given without its dot here and with it above; either way the path gets just one.
  save.defaultExtension = "txt";
  EXPECT_EQ(prompts.SaveFile(save), (dir / "out.txt").string());
}

TEST_F(ConsolePromptsTest, TypedPathOverExistingFileIsConfirmedWhenAsked) {
  test::TempDir dir;
  std::string existing = (dir / "report.txt").string();
  { std::ofstream(existing) << "old"; }
  // Read as path, n, path, y, and then an empty line for the second dialog.
  in_.str(existing + "\nn\n" + existing + "\ny\n" + "\n");
  auto prompts = Make({}, true);
  FileDialogOptions save;
  save.overwritePrompt = true;
  EXPECT_EQ(prompts.SaveFile(save), existing);
  // Refused once ("n"), then confirmed: asked twice.
  std::string printed = out_.str();
  std::size_t asked = 0;
  for (std::size_t at = printed.find("already exists"); at != std::string::npos;
       at = printed.find("already exists", at + 1))
    ++asked;
  EXPECT_EQ(asked, 2u) << printed;
  EXPECT_EQ(prompts.SaveFile(save), "") << "an empty line cancels";
  save.overwritePrompt = false;
  // str() replaces the text but not the state flags, so clear() drops any end of file left by
  // earlier reads.
  in_.clear();
  in_.str(existing + "\n");
  EXPECT_EQ(prompts.SaveFile(save), existing);
}

}  // namespace
}  // namespace quaro::ui
