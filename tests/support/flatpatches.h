#pragma once
// Flat pale patches in a 3D scene's picture: squares of one near-white grey,
// every pixel alike, such as particles drawn as bare quads instead of with
// their soft sheet. Real pale surfaces of the hub (sky, concrete, markings)
// are tinted or shaded and never that flat over a patch.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/capturedbmp.h"

namespace flatpatch {

// Near-white and without colour: every channel at least 0xD0, within 10 of
// each other.
inline bool paleGrey(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    const int lo = std::min(r, std::min(g, b)), hi = std::max(r, std::max(g, b));
    return !(c & 0xFF000000u) && lo >= 0xD0 && hi - lo <= 10;
}

// "x,y" of every patch of `size` pixels (tested on a grid of half that step)
// whose pixels are all pale grey and within 3 per channel of its corner.
inline std::vector<std::string> flatPalePatches(const capturetest::CapturedBmp& p, uint32_t size = 20) {
    std::vector<std::string> found;
    if (p.empty() || p.width < size || p.height < size) return found;
    for (uint32_t y0 = 0; y0 + size <= p.height; y0 += size / 2)
        for (uint32_t x0 = 0; x0 + size <= p.width; x0 += size / 2) {
            const uint32_t first = p.rgb(x0, y0);
            if (!paleGrey(first)) continue;
            bool flat = true;
            for (uint32_t y = y0; flat && y < y0 + size; y += 2)
                for (uint32_t x = x0; flat && x < x0 + size; x += 2)
                    flat = paleGrey(p.rgb(x, y)) && p.near(x, y, first, 3);
            if (flat) found.push_back(std::to_string(x0) + "," + std::to_string(y0));
        }
    return found;
}

}  // namespace flatpatch
