/*
 * Guards one list with a mutex; Take swaps it for an empty one in a single step.
 */
#include "host/gdal/notice_log.h"

namespace quaro::host::gdal {

void NoticeLog::Add(std::string notice) {
  std::lock_guard lock(mutex_);
  notices_.push_back(std::move(notice));
}

std::vector<std::string> NoticeLog::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(notices_, {});
}

}  // namespace quaro::host::gdal
