#include "ui/scripted_prompts.h"

#include <gtest/gtest.h>

namespace quaro::ui {
namespace {

TEST(ScriptedPromptsTest, AnswersQuestionsInOrderAndOkBoxesTakeNoAnswer) {
  ScriptedPrompts prompts;
  prompts.AnswerWith(Answer::Yes).AnswerWith(Answer::Cancel);
  // 64 is a box with OK alone, so it leaves the queue untouched and Yes is still there for the
  // next question.
  EXPECT_EQ(prompts.Message("Saved.", 64), Answer::Ok);
  EXPECT_EQ(prompts.Message("Replace?", 4, "Store"), Answer::Yes);
  EXPECT_EQ(prompts.Message("Go on?", 49), Answer::Cancel);
  EXPECT_EQ(prompts.UnusedAnswers(), 0u);
  EXPECT_EQ(prompts.DefaultedCount(), 0);
  // The record keeps the title as passed: an empty one stays empty and is not replaced by the
  // default caption.
  EXPECT_EQ(prompts.Messages(), (std::vector<ShownMessage>{{"Saved.", 64, ""}, {"Replace?", 4, "Store"},
                                                            {"Go on?", 49, ""}}))
      << prompts.Describe();
}

TEST(ScriptedPromptsTest, EmptyQueuesGiveSafeAnswersAndSaySo) {
  ScriptedPrompts prompts;
  EXPECT_EQ(prompts.Message("Delete?", 4), Answer::No);
  EXPECT_EQ(prompts.Message("Continue?", 3), Answer::Cancel);
  EXPECT_EQ(prompts.Input("Name of the set", "New", "Default"), "");
  FileDialogOptions options;
  options.title = "Export";
  options.filter = "Text (*.txt)|*.txt";
  EXPECT_EQ(prompts.SaveFile(options), "");
  // Two messages, one input and one save dialog, in the order that Shown() lists them.
  EXPECT_EQ(prompts.DefaultedCount(), 4);
  ASSERT_EQ(prompts.Shown().size(), 4u);
  EXPECT_TRUE(prompts.Shown()[0].defaulted);
  EXPECT_EQ(prompts.Shown()[2].defaultText, "Default");
  EXPECT_EQ(prompts.Shown()[3].kind, PromptKind::SaveFile);
  EXPECT_EQ(prompts.Shown()[3].options.filter, "Text (*.txt)|*.txt");
  EXPECT_EQ(prompts.Shown()[3].title, "Export");
}

TEST(ScriptedPromptsTest, QueuesOfEachKindAreSeparate) {
  ScriptedPrompts prompts;
  // Filled in a different order from the calls below; with a single shared queue the save dialog
  // would get "Urban".
  prompts.InputWith("Urban").OpenWith("/data/in.xml").SaveWith("/data/out.txt").AnswerWith(Answer::Ok);
  EXPECT_EQ(prompts.SaveFile({}), "/data/out.txt");
  EXPECT_EQ(prompts.OpenFile({}), "/data/in.xml");
  EXPECT_EQ(prompts.Message("Sure?", 1), Answer::Ok);
  EXPECT_EQ(prompts.Input("Name", "", ""), "Urban");
  prompts.Beep();
  EXPECT_EQ(prompts.Count(PromptKind::Beep), 1);
  EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"Sure?"}));
  EXPECT_EQ(prompts.DefaultedCount(), 0);
  prompts.AnswerWith(Answer::Yes);
  // Counts the Yes that no call has taken, which lets a test notice a question that was never
  // asked.
  EXPECT_EQ(prompts.UnusedAnswers(), 1u);
}

}  // namespace
}  // namespace quaro::ui
