#include "platform/host/os/virtualmemory.h"

#include <sys/mman.h>
#include <unistd.h>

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

void discardPages(void* start, size_t size)
{
    if (start && size)
        madvise(start, size, MADV_DONTNEED);
}

size_t pageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

}  // namespace host
