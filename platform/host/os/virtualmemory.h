// Reserving and committing one large region of address space in one step.
#pragma once
#include <cstddef>

namespace host {

// Reserves and commits size bytes of zeroed, readable and writable memory,
// page-aligned. Pages are backed lazily by the system. Null on failure.
void* reserveAndCommit(size_t size);

// Gives a region from reserveAndCommit back to the system.
void releaseRegion(void* region, size_t size);

}  // namespace host
