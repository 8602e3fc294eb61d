/*
 * Reads and writes a row's values by position, raising an error outside the row's fields.
 */
#include "host/table.h"

#include "util/error.h"

namespace quaro::host {

const Value& Row::Get(int position) const {
  if (position < 0 || position >= FieldCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  return values_[static_cast<std::size_t>(position)];
}

void Row::Set(int position, Value value) {
  // Checked while still signed; Set replaces a value but never grows the row.
  if (position < 0 || position >= FieldCount())
    throw Error(errc::kSubscriptOutOfRange, kErrorSource, "Subscript out of range");
  values_[static_cast<std::size_t>(position)] = std::move(value);
}

}  // namespace quaro::host
