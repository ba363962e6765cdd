#include "platform/system/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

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

void MapLargeBlocksApart() {
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it after the first large free.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace plat
