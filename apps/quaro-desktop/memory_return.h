#pragma once

// Hands freed memory (a removed layer's index, the shapes of a drawing)
// back to the system. The allocator otherwise keeps it for later, and a
// desktop that once held a large layer would stay as large as it ever was.

namespace quaro::desktop {

// For the program's start: blocks of a megabyte or more are mapped on
// their own and go back the moment they are freed. (The allocator would
// otherwise raise that limit to the largest block freed so far and keep
// the next ones of that size in its heap.)
void ReturnLargeBlocksAtOnce();

// After a layer went: the small blocks freed since, too.
void ReturnFreedMemory();

}  // namespace quaro::desktop
