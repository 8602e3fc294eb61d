/*
 * Checks a dictionary with text keys that keeps its entries in the order they were added. The
 * tests fill it through Add and read it back by key, by the key list and by iteration, and they
 * check that a refused Add or a failed lookup leaves the content as it was.
 */
#include "util/ordered_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quaro {
namespace {

TEST(OrderedDictionaryTest, KeepsInsertionOrderNotKeyOrder) {
  OrderedDictionary<int> dictionary;
  dictionary.Add("3", 30);
  dictionary.Add("1", 10);
  // Sorted as text the keys would run 1, 20, 3 and as numbers 1, 3, 20, so the expected order
  // matches neither.
  dictionary.Add("20", 200);
  EXPECT_EQ(dictionary.Keys(), (std::vector<std::string>{"3", "1", "20"}));
  std::vector<int> values;
  for (const auto& [key, value] : dictionary) values.push_back(value);
  EXPECT_EQ(values, (std::vector<int>{30, 10, 200}));
  EXPECT_EQ(dictionary.Count(), 3u);
  EXPECT_EQ(dictionary.Item("20"), 200);
}

TEST(OrderedDictionaryTest, KeysAreExactAndCaseSensitive) {
  OrderedDictionary<int> dictionary;
  dictionary.Add("Meters", 1);
  dictionary.Add("meters", 2);
  dictionary.Add("Meters ", 3);
  EXPECT_EQ(dictionary.Count(), 3u);
  EXPECT_EQ(dictionary.Item("meters"), 2);
  EXPECT_FALSE(dictionary.Exists("METERS"));
  EXPECT_FALSE(dictionary.Exists(""));
}

TEST(OrderedDictionaryTest, DuplicateKeyRaises457AndChangesNothing) {
  OrderedDictionary<std::string> dictionary;
  dictionary.Add("CLASS", "first");
  try {
    dictionary.Add("CLASS", "second");
    FAIL() << "a duplicate key was accepted";
  } catch (const Error& error) {
    EXPECT_EQ(error.number(), 457);
    EXPECT_EQ(error.description(), "This key is already associated with an element of this collection");
  }
  EXPECT_EQ(dictionary.Count(), 1u);
  EXPECT_EQ(dictionary.Item("CLASS"), "first");
}

TEST(OrderedDictionaryTest, MissingItemRaisesInsteadOfInventingOne) {
  OrderedDictionary<int> dictionary;
  // Unlike operator[] of std::map, a lookup must not insert a default value, hence the count of 0
  // afterwards.
  EXPECT_THROW(dictionary.Item("absent"), Error);
  EXPECT_EQ(dictionary.Count(), 0u);
}

}  // namespace
}  // namespace quaro
