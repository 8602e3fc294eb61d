/*
 * Combines newly found object ids with a current selection by set operations, returning a new set
 * and leaving the current one unchanged.
 */
#include "host/selection.h"

#include <algorithm>
#include <iterator>

namespace quaro::host {

std::set<std::int64_t> CombineSelection(const std::set<std::int64_t>& current, std::set<std::int64_t> found,
                                        SelectionMethod method) {
  std::set<std::int64_t> result;
  switch (method) {
    case SelectionMethod::New:
      return found;
    case SelectionMethod::Add:
      result = current;
      // Ids already in result stay behind in found, which is this function's own copy.
      result.merge(found);
      break;
    case SelectionMethod::Subtract:
      // Current {1, 2, 3} less found {2, 5} leaves {1, 3}.
      std::set_difference(current.begin(), current.end(), found.begin(), found.end(),
                          std::inserter(result, result.end()));
      break;
    case SelectionMethod::And:
      std::set_intersection(current.begin(), current.end(), found.begin(), found.end(),
                            std::inserter(result, result.end()));
      break;
  }
  return result;
}

}  // namespace quaro::host
