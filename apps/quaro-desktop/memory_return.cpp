#include "memory_return.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quaro::desktop {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace quaro::desktop
