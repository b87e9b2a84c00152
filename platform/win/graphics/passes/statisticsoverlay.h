// The bars of the statistics overlay (frame times and memory), as screen
// rectangles: the two ruler strips, then per row a dim background and a
// bar in its full colour. Queues the row labels and their panel.
#pragma once

#include <cstdint>

#include "platform/win/graphics/passes/screenquads.h"

class wsRenderDevice;

struct wsOverlayBar {
    wsScreenRect rect;
    uint32_t colour;
};
constexpr uint32_t kMaxOverlayBars = 10;

// Flag 2 the game, render and GPU rows, flag 16 the memory row; the count.
uint32_t statisticsBars(wsRenderDevice& rd, uint32_t flags, uint32_t memoryUsed, uint32_t memoryTotal,
                        wsOverlayBar bars[kMaxOverlayBars]);
