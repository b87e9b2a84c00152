// Every new and delete of the program goes to the engine heap once its arena
// exists. Static initialisers run before the arena is reserved; their blocks
// come from the C library and are handed back there, told apart by address.
//
// The heap reports exhaustion by null; these operators must not return null,
// so the throwing forms raise std::bad_alloc and the nothrow forms return null.
#include "engine/core/memory/heap.h"

#include <cstdlib>
#include <new>

namespace {

void* allocate(size_t n) noexcept
{
    if (heapArenaExists())
        return heapAlloc(n);
    return std::malloc(n ? n : 1);
}

void* allocateAligned(size_t n, std::align_val_t alignment) noexcept
{
    const size_t a = static_cast<size_t>(alignment);
    if (heapArenaExists())
        return heapAllocAligned(a, n);
    const size_t rounded = ((n ? n : 1) + a - 1) & ~(a - 1);
    return std::aligned_alloc(a, rounded);
}

void release(void* p) noexcept
{
    if (!p)
        return;
    if (heapOwns(p))
        heapFree(p);
    else
        std::free(p);
}

void* allocateOrThrow(size_t n)
{
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow(size_t n, std::align_val_t alignment)
{
    if (void* p = allocateAligned(n, alignment))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return allocateOrThrow(n); }
void* operator new[](size_t n) { return allocateOrThrow(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(size_t n, std::align_val_t a) { return allocateAlignedOrThrow(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return allocateAlignedOrThrow(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
