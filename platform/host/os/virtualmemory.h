// Reserving and committing one large region of address space in one step.
#pragma once
#include <cstddef>

namespace host {

// Reserves and commits size bytes of zeroed, readable and writable memory,
// page-aligned. Pages are backed lazily by the system. Null on failure.
void* reserveAndCommit(size_t size);

// Gives a region from reserveAndCommit back to the system.
void releaseRegion(void* region, size_t size);

// Has the C library's allocator (the graphics driver's, the sound and physics
// libraries') serve every block of at least `bytes` from a mapping of its own
// that goes back to the system when the block is freed. Left to itself it
// raises that bound to the largest block freed so far and serves such blocks
// from its heap, where the holes that large freed blocks leave stay resident
// and grow load after load. False when the allocator refused the setting.
bool mapLargeLibraryBlocks(size_t bytes);

}  // namespace host
