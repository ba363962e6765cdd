#include "platform/system/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // glibc keeps freed pages inside the heap until told otherwise.
    ::malloc_trim(0);
#endif
}

}  // namespace plat
