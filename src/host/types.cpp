/*
 * Converts field values by the type the variant holds, and joins and compares envelopes.
 */
#include "host/types.h"

#include <algorithm>

#include "util/error.h"
#include "util/number_text.h"

namespace quaro::host {

bool IsNull(const Value& value) { return std::holds_alternative<std::monostate>(value); }

std::string ValueToText(const Value& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return FormatInteger(*i);
  if (auto* d = std::get_if<double>(&value)) return FormatDouble(*d);
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

double ValueToDouble(const Value& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* s = std::get_if<std::string>(&value)) return TextToDouble(*s);
  // Only null gets here; it has no number, though ValueToText gives it empty text.
  throw Error(errc::kTypeMismatch, kErrorSource, "Type mismatch");
}

void Envelope::Expand(const Envelope& other) {
  // An empty envelope can have finite bounds, such as xmin 5 with xmax 3, that would wrongly widen
  // this one.
  if (other.IsEmpty()) return;
  xmin = std::min(xmin, other.xmin);
  ymin = std::min(ymin, other.ymin);
  xmax = std::max(xmax, other.xmax);
  ymax = std::max(ymax, other.ymax);
}

bool Envelope::Intersects(const Envelope& other) const {
  // Bounds are closed: an xmax of 10 meets an xmin of 10, so boxes sharing just an edge intersect.
  return !IsEmpty() && !other.IsEmpty() && xmin <= other.xmax && other.xmin <= xmax && ymin <= other.ymax &&
         other.ymin <= ymax;
}

}  // namespace quaro::host
