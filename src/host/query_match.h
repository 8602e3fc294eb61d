#pragma once

// Evaluates the attribute conditions of a typed filter against one row, as a
// host without a query engine of its own (memory tables, dBASE files read row
// by row) must. Spatial conditions need a geometry engine and are left to the
// host: this looks at filter.attributes only.

#include "host/query.h"
#include "host/table.h"

namespace quaro::host {

// True when the row passes every attribute condition. Numbers compare
// numerically; a text against a number compares as a number when the text
// holds one and otherwise only passes NotEqual; texts compare exactly (byte
// order for Less/Greater); StartsWith needs texts on both sides. A null on
// either side passes only NotEqual against a non-null. A condition naming a
// field the table lacks raises an error, as a host query does.
bool MatchesAttributes(const Row& row, const ITable& table, const QueryFilter& filter);

// One condition against one value (the field already looked up).
bool MatchesCondition(const Value& value, CompareOp op, const Value& operand);

}  // namespace quaro::host
