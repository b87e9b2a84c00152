#include "platform/host/os/virtualmemory.h"

#include <sys/mman.h>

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

}  // namespace host
