// What game code sees of one node of a loaded model when it binds to it.
#pragma once

#include <cstdint>

struct elModelNodeRecord {
    const char* name = "";  // as stored in the model; compare case-insensitively
    int32_t parent = -1;    // parent node index, -1 for a root
};
