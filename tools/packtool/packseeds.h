// Fuzzing seeds of the pack readers, written at build time.
#pragma once

#include <string>

// "member": the two entry records of the member fuzzer's fixed directory
// ("a.txt" deflated, "b/c.bin" stored) followed by their zip, as the pack
// writer makes them. "directory": a ".dat" header and ".bin" tree of nested
// folders. False for another kind or a file that cannot be written.
bool writePackSeeds(const std::string& kind, const std::string& folder);
