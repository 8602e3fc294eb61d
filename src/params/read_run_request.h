#pragma once

// The typed run request from the texts the parameter file's reader holds.

#include <string>

#include "params/read_params.h"
#include "params/run_request.h"
#include "util/ordered_dictionary.h"

namespace quaro {

// Raises quaro::Error (number 321, a damaged file) naming the key and the
// text of the first value that doesn't parse: no POPDENSITY line or one
// that isn't 0 to 3, a density threshold that isn't a number (density runs
// only), a class value that isn't a 32-bit integer, a scenario line whose
// row number isn't a 16-bit integer, whose class value isn't a 32-bit
// integer or that doesn't hold exactly layer, class name and class value.
// Integers are read in the writer's form: digits, an optional "-", no
// leading zero, so each one stands for one text. A coefficient that isn't a
// number is no error here: the class has no coefficient there.
RunRequest ReadRunRequest(const OrderedDictionary<std::string>& simpleValues, const ParamDictionary& landClasses,
                          const ParamDictionary& devScenarios);

}  // namespace quaro
