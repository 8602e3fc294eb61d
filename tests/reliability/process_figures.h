#pragma once

// The process's own figures, as the kernel and the allocator give them.

#include <cstdint>

namespace quaro::test {

// VmRSS of /proc/self/status, in kB.
std::int64_t ResidentKilobytes();
// Entries of /proc/self/fd.
int OpenDescriptors();
// Bytes the allocator holds for live blocks: exact under AddressSanitizer
// (freed blocks waiting in its quarantine not counted); -1 without it.
std::int64_t LiveHeapBytes();

}  // namespace quaro::test
