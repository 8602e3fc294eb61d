// Each unit's sums found again by key text, and the output's keys listed
// back as they were added: empty keys, keys that are prefixes of others,
// text and number keys out of order, and a key added twice (the last row
// counts).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/key_texts.h"
#include "engine/unit_results.h"

namespace quaro::test {
namespace {

using engine::KeyTexts;
using engine::UnitResult;
using engine::UnitResults;

TEST(KeyTexts, GivesBackEachTextInOrderWithEmptyOnesAndPrefixes) {
  const std::vector<std::string> added = {"10", "", "1", "100", "Öster Å", "", "1"};
  KeyTexts texts;
  for (const std::string& text : added) texts.push_back(text);
  ASSERT_EQ(texts.size(), 7u);
  std::vector<std::string> listed;
  for (std::string_view text : texts) listed.emplace_back(text);
  EXPECT_EQ(listed, added);
  EXPECT_EQ(texts[4], "Öster Å");
  EXPECT_EQ(texts.back(), "1");
  texts.clear();
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(texts.begin(), texts.end());
}

TEST(UnitResults, FindsEveryKeyAddedOutOfOrderAndNoOther) {
  UnitResults results;
  const std::vector<std::pair<std::string, double>> rows = {
      {"9", 9}, {"10", 10}, {"", 0.5}, {"Zed", 26}, {"1", 1}, {"100", 100}, {"apple", 1.5}};
  for (const auto& [key, total] : rows) results.Add(key, {total, total / 2});
  results.Seal();
  EXPECT_EQ(results.Size(), rows.size());
  for (const auto& [key, total] : rows) {
    const UnitResult* found = results.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->total, total) << key;
    EXPECT_EQ(found->impervious, total / 2) << key;
  }
  for (const char* absent : {"0", "11", "1000", "Ze", "Zed ", "applf"}) EXPECT_EQ(results.Find(absent), nullptr) << absent;
}

TEST(UnitResults, TheLastRowOfAKeyCounts) {
  UnitResults results;
  results.Add("7", {1, 1});
  results.Add("3", {2, 2});
  results.Add("7", {5, 4});
  results.Add("7", {6, 3});
  results.Seal();
  EXPECT_EQ(results.Size(), 2u);
  ASSERT_NE(results.Find("7"), nullptr);
  EXPECT_EQ(results.Find("7")->total, 6);
  EXPECT_EQ(results.Find("7")->impervious, 3);
  EXPECT_EQ(results.Find("3")->total, 2);
}

TEST(UnitResults, NoRowsFindsNothing) {
  UnitResults results;
  results.Seal();
  EXPECT_EQ(results.Find(""), nullptr);
  EXPECT_EQ(results.Find("1"), nullptr);
}

}  // namespace
}  // namespace quaro::test
