#include "platform/host/os/virtualmemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <climits>

namespace host {

void* reserveAndCommit(size_t size)
{
    if (size == 0)
        return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void releaseRegion(void* region, size_t size)
{
    if (region && size)
        munmap(region, size);
}

bool mapLargeLibraryBlocks(size_t bytes)
{
    // A fixed bound also ends the allocator's own raising of it.
    return bytes > 0 && bytes <= size_t(INT_MAX) && mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1;
}

}  // namespace host
