/*
 * Checks how a value is compared with a filter's operand, and how a row is tested against the
 * conditions of a filter. The first part is a table of cases, each run as a test of its own
 * through MatchesCondition. The second part goes through MatchesAttributes, which finds the fields
 * by name in a table and wants each condition to hold.
 */
#include "host/query_match.h"

#include <gtest/gtest.h>

#include "host/memory/memory_table.h"

#include <cmath>
#include <limits>

namespace quaro::host {
namespace {

// The value stands left of op and the operand right, which matters for Less, Greater and
// StartsWith.
struct ConditionCase {
  const char* name;
  Value value;
  CompareOp op;
  Value operand;
  bool expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConditionCase; otherwise a failure would print raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

class MatchesConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(MatchesConditionTest, GivesExpectedAnswer) {
  const ConditionCase& c = GetParam();
  EXPECT_EQ(MatchesCondition(c.value, c.op, c.operand), c.expected) << c.name;
}

using V = Value;
using I = std::int64_t;
using S = std::string;

// The types of both sides choose the comparison: integers compare as integers, texts byte by byte,
// and a text against a number is read as a number if it can be. So "10" is greater than 9 but less
// than "9". A null or NaN passes NotEqual against an ordinary value and fails the other operators
// tried here; null against null fails even NotEqual. The function at the end supplies the test
// names, which GoogleTest wants unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchesConditionTest,
    ::testing::Values(
        ConditionCase{"IntEqualsInt", V{I{4}}, CompareOp::Equal, V{I{4}}, true},
        ConditionCase{"IntLessDouble", V{I{4}}, CompareOp::Less, V{4.5}, true},
        ConditionCase{"DoubleGreaterOrEqualInt", V{4.0}, CompareOp::GreaterOrEqual, V{I{4}}, true},
        ConditionCase{"DoubleGreaterInt", V{4.0}, CompareOp::Greater, V{I{4}}, false},
        // Beyond 2^53 a double comparison would call these equal.
        ConditionCase{"LargeIntsExact", V{I{9007199254740993}}, CompareOp::Greater, V{I{9007199254740992}}, true},
        // Numeric, not textual: "10" > "9" as numbers.
        ConditionCase{"NumericTextAgainstInt", V{S{"10"}}, CompareOp::Greater, V{I{9}}, true},
        ConditionCase{"IntAgainstNumericText", V{I{7}}, CompareOp::Equal, V{S{" 7.0 "}}, true},
        ConditionCase{"NonNumericTextNotEqualNumber", V{S{"abc"}}, CompareOp::NotEqual, V{I{1}}, true},
        ConditionCase{"NonNumericTextNotLessNumber", V{S{"abc"}}, CompareOp::Less, V{I{1}}, false},
        ConditionCase{"NonNumericTextNotEqualNumberFails", V{S{"abc"}}, CompareOp::Equal, V{I{1}}, false},
        // Texts compare exactly: no trimming, no case folding, byte order.
        ConditionCase{"TextEqualExact", V{S{"Shed 1"}}, CompareOp::Equal, V{S{"Shed 1"}}, true},
        ConditionCase{"TextEqualCaseMatters", V{S{"shed 1"}}, CompareOp::Equal, V{S{"Shed 1"}}, false},
        ConditionCase{"TextEqualBlanksMatter", V{S{"Shed 1 "}}, CompareOp::Equal, V{S{"Shed 1"}}, false},
        ConditionCase{"NumericTextsCompareAsTexts", V{S{"10"}}, CompareOp::Less, V{S{"9"}}, true},
        ConditionCase{"TextWithQuoteIsJustText", V{S{"O'Neil"}}, CompareOp::Equal, V{S{"O'Neil"}}, true},
        ConditionCase{"StartsWithText", V{S{"Shed 12"}}, CompareOp::StartsWith, V{S{"Shed 1"}}, true},
        ConditionCase{"StartsWithOtherText", V{S{"Lot 12"}}, CompareOp::StartsWith, V{S{"Shed"}}, false},
        ConditionCase{"StartsWithEmptyPrefix", V{S{"Lot"}}, CompareOp::StartsWith, V{S{""}}, true},
        ConditionCase{"StartsWithOnNumberFails", V{I{12}}, CompareOp::StartsWith, V{S{"1"}}, false},
        ConditionCase{"NullNotEqualValue", V{}, CompareOp::NotEqual, V{I{1}}, true},
        ConditionCase{"NullNotEqualValueReversed", V{I{1}}, CompareOp::NotEqual, V{}, true},
        ConditionCase{"NullEqualNullFails", V{}, CompareOp::Equal, V{}, false},
        ConditionCase{"NullNotEqualNullFails", V{}, CompareOp::NotEqual, V{}, false},
        ConditionCase{"NullLessFails", V{}, CompareOp::Less, V{I{1}}, false},
        ConditionCase{"NullStartsWithFails", V{}, CompareOp::StartsWith, V{S{""}}, false},
        ConditionCase{"NaNNotEqual", V{std::numeric_limits<double>::quiet_NaN()}, CompareOp::NotEqual, V{1.0}, true},
        ConditionCase{"NaNNotLessOrEqual", V{std::numeric_limits<double>::quiet_NaN()}, CompareOp::LessOrEqual,
                      V{1.0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchesAttributesTest, EveryConditionMustHoldOnFieldsFoundByName) {
  auto table = MakeTable("units", {{"KEY", FieldType::Text}, {"AREA", FieldType::Double}});
  Row row = table->GetRow(table->AddRow({std::string("A-1"), 12.5}));
  QueryFilter filter;
  EXPECT_TRUE(MatchesAttributes(row, *table, filter));
  // The field is called KEY; the lookup ignores case.
  filter.attributes.push_back({"key", CompareOp::Equal, std::string("A-1")});
  filter.attributes.push_back({"AREA", CompareOp::Greater, std::int64_t{12}});
  EXPECT_TRUE(MatchesAttributes(row, *table, filter));
  // The text is read as the number 12.5, which is not less than itself. One failed condition is
  // enough to reject the row, though the two before it hold.
  filter.attributes.push_back({"AREA", CompareOp::Less, std::string("12.5")});
  EXPECT_FALSE(MatchesAttributes(row, *table, filter));
}

TEST(MatchesAttributesTest, MissingFieldRaisesAndSpatialPartIsIgnored) {
  auto table = MakeTable("units", {{"KEY", FieldType::Text}});
  Row row = table->GetRow(table->AddRow({std::string("A")}));
  // The table has no shapes, so the box could not be met if the spatial part were looked at; the
  // match comes from the empty list of conditions.
  QueryFilter spatialOnly = QueryFilter::Intersecting(Geometry({1}, Envelope{50, 50, 60, 60}));
  EXPECT_TRUE(MatchesAttributes(row, *table, spatialOnly));
  try {
    MatchesAttributes(row, *table, QueryFilter::Where("NAME", CompareOp::Equal, std::string("A")));
    FAIL() << "a missing field must raise";
  } catch (const Error& error) {
    // The quoted field name must be in the message, so an error about something else does not
    // pass.
    EXPECT_NE(error.description().find("\"NAME\""), std::string::npos) << error.description();
  }
}

}  // namespace
}  // namespace quaro::host
