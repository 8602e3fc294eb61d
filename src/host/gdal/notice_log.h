#pragma once

// Notices the host shows the user after an operation went on despite a
// problem (a repaired polygon, a skipped feature). Shared by the
// application and the operations it hands out.

#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace quaro::host::gdal {

class NoticeLog {
 public:
  void Add(std::string notice);
  // The notices recorded since the last call, oldest first.
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::vector<std::string> notices_;
};

}  // namespace quaro::host::gdal
