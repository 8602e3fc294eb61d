/*
 * Reads the process's own memory and descriptor figures from /proc and, under AddressSanitizer,
 * from its runtime; a memory figure that can't be had is -1.
 */
#include "process_figures.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own figure; gcc ships no header declaring it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace quaro::test {

std::int64_t ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

int OpenDescriptors() {
  int count = 0;
  // Listing the folder opens a descriptor on it, so the count includes that one; it cancels out
  // when two counts are compared.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

std::int64_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  return -1;
#endif
}

}  // namespace quaro::test
