#include "platform/core/large_blocks.h"

#include <cstdlib>  // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void give_back_large_blocks()
{
#if defined(__GLIBC__)
    // 64 KiB: the driver's result buffers and the text blocks of a large list are of this size
    // and more; the many small blocks of a patient change stay in the heap.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

}  // namespace platform
