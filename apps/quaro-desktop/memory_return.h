#pragma once

// Hands the memory freed since (a removed layer's index, the shapes of a
// drawing) back to the system: the allocator keeps freed small blocks for
// later otherwise, and the desktop would stay as large as it ever was.

namespace quaro::desktop {

void ReturnFreedMemory();

}  // namespace quaro::desktop
