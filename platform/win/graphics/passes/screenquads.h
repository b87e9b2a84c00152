// Screen-space quads of the passes and the overlay in vertex format 4
// (position, texture coordinates, colour): the colour-target copy, the
// letterbox bars and the quads of debug text and panels. Pure builders, so
// the geometry can be checked without a device.
#pragma once

#include <cstdint>

struct wsScreenVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;  // 0xAARRGGBB
};
static_assert(sizeof(wsScreenVertex) == 24, "vertex format 4");

struct wsScreenRect {
    float x0, y0, x1, y1;
};

// Corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) at depth 0 with the texture
// rectangle's matching corners; indices (0, 1, 3) and (1, 2, 3) from
// `firstVertex`.
void writeScreenQuad(wsScreenVertex* vertices, uint32_t* indices, uint32_t firstVertex, const wsScreenRect& rect,
                     const wsScreenRect& texture, uint32_t colour);

// The quad that copies a w x h colour target onto a w x h back buffer: the
// texture coordinates run half a texel past each corner.
void colourCopyQuad(uint32_t width, uint32_t height, wsScreenVertex vertices[4]);

// The game area inside the window as the letterbox bars frame it.
struct wsLetterboxArea {
    uint32_t windowWidth, windowHeight;
    uint32_t areaX, areaY, areaWidth, areaHeight;
};
// The two black bars around the game area: 2 with the switch on and the
// area smaller than the window in width or height, else 0.
uint32_t letterboxBars(bool letterboxOn, const wsLetterboxArea& area, wsScreenRect bars[2]);
