/*
 * Tests a row against a filter's attribute conditions. MatchesAttributes finds each field's value
 * and hands it to MatchesCondition, which settles nulls, StartsWith, text pairs and whole-number
 * pairs in that order and compares the rest as doubles. FromOrdering then turns the ordering into
 * the operator's answer.
 */
#include "host/query_match.h"

#include <compare>
#include <optional>

#include "util/error.h"
#include "util/number_text.h"

namespace quaro::host {
namespace {

bool FromOrdering(std::partial_ordering order, CompareOp op) {
  // An unordered pair (a NaN) passes only NotEqual.
  if (order == std::partial_ordering::unordered) return op == CompareOp::NotEqual;
  switch (op) {
    case CompareOp::Equal: return order == 0;
    case CompareOp::NotEqual: return order != 0;
    case CompareOp::Less: return order < 0;
    case CompareOp::LessOrEqual: return order <= 0;
    case CompareOp::Greater: return order > 0;
    case CompareOp::GreaterOrEqual: return order >= 0;
    // MatchesCondition answers StartsWith before it gets here.
    case CompareOp::StartsWith: return false;
  }
  return false;
}

std::optional<double> AsNumber(const Value& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* s = std::get_if<std::string>(&value)) return ParseNumber(*s);
  return std::nullopt;
}

}  // namespace

bool MatchesCondition(const Value& value, CompareOp op, const Value& operand) {
  // Two nulls pass no operator, not even Equal; one null passes NotEqual alone.
  if (IsNull(value) || IsNull(operand)) return op == CompareOp::NotEqual && IsNull(value) != IsNull(operand);

  auto* text = std::get_if<std::string>(&value);
  auto* operandText = std::get_if<std::string>(&operand);
  if (op == CompareOp::StartsWith) return text && operandText && text->starts_with(*operandText);
  // Two texts compare as texts even when both hold numbers, so "10" is less than "9".
  if (text && operandText) return FromOrdering(*text <=> *operandText, op);

  // Whole numbers on both sides compare exactly, beyond a double's 53 bits.
  auto* whole = std::get_if<std::int64_t>(&value);
  auto* operandWhole = std::get_if<std::int64_t>(&operand);
  if (whole && operandWhole) return FromOrdering(*whole <=> *operandWhole, op);

  std::optional<double> number = AsNumber(value);
  std::optional<double> operandNumber = AsNumber(operand);
  // One side holds no number, as with "abc" against 5: they count as different, but neither is
  // less or greater.
  if (!number || !operandNumber) return op == CompareOp::NotEqual;
  return FromOrdering(*number <=> *operandNumber, op);
}

bool MatchesAttributes(const Row& row, const ITable& table, const QueryFilter& filter) {
  // Conditions are joined by "and": the first that fails ends the loop, and a filter without any
  // lets the row pass. Later conditions are then not looked up, so a missing field among them
  // raises no error for that row.
  for (const AttributeCondition& condition : filter.attributes) {
    int position = table.FindField(condition.field);
    if (position < 0)
      throw Error(errc::kHost, kErrorSource, "The field \"" + condition.field + "\" does not exist in \"" +
                                                 table.Name() + "\".");
    if (!MatchesCondition(row.Get(position), condition.op, condition.value)) return false;
  }
  return true;
}

}  // namespace quaro::host
