// Reserving and committing one large region of address space in one step.
#pragma once
#include <cstddef>

namespace host {

// Reserves and commits size bytes of zeroed, readable and writable memory,
// page-aligned. Pages are backed lazily by the system. Null on failure.
void* reserveAndCommit(size_t size);

// Gives a region from reserveAndCommit back to the system.
void releaseRegion(void* region, size_t size);

// Lets the system take back the pages of a page-aligned range of such a
// region: the range stays reserved and readable and writable, and reads as
// zeros until written again.
void discardPages(void* start, size_t size);

// The system's page size.
size_t pageSize();

}  // namespace host
