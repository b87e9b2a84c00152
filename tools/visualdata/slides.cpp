#include "tools/visualdata/slides.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The colour of a driver by a name's first letter: green, blue, yellow, red, else grey.
uint32_t driverColourOf(const std::string& name) {
    switch (name.empty() ? ' ' : name[0]) {
        case 'g': return 0x30C040FFu;
        case 'b': return 0x3070E0FFu;
        case 'y': return 0xF0D020FFu;
        case 'r': return 0xE03030FFu;
        default: return 0xC0C0C0FFu;
    }
}

// A page picture: sky over grass, a road narrowing to the horizon, the car on it
// and `bars` white bars in the top left corner (the page's number). The car and
// the bars are drawn on a grid of square cells, as large as a page of 64 x 40
// cells allows, so that they keep their share of the page at any size.
std::vector<uint8_t> slidePicture(uint32_t w, uint32_t h, uint32_t car, int bars, bool variantB) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const auto put = [&](uint32_t x, uint32_t y, uint32_t c) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(c >> 24);
        p[1] = uint8_t(c >> 16);
        p[2] = uint8_t(c >> 8);
        p[3] = uint8_t(c);
    };
    const uint32_t k = std::max(1u, std::min(w / 64, h / 40));
    // A cell of the grid: the k x k pixels at cell (cx, cy).
    const auto cell = [&](uint32_t cx, uint32_t cy, uint32_t c) {
        for (uint32_t y = cy * k; y < (cy + 1) * k && y < h; ++y)
            for (uint32_t x = cx * k; x < (cx + 1) * k && x < w; ++x) put(x, y, c);
    };
    const uint32_t horizon = h * 2 / 5;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = y < horizon ? (variantB ? 0xF0A060FFu : 0x70A8E8FFu) : 0x3C8A30FFu;
            if (y >= horizon) {
                // The road: 4 cells wide at the horizon, two thirds of the width at the bottom.
                const float t = float(y - horizon) / float(h - horizon);
                const float half = 2.0f * float(k) + t * float(w) / 3.0f;
                if (std::fabs(float(x) - float(w) * 0.5f) < half) c = 0x505050FFu;
            }
            put(x, y, c);
        }
    // The car, seen from behind, on the road's lower part; wheels below it.
    const uint32_t cx = w / k / 2, cy = h / k * 3 / 4 - 2;
    for (uint32_t y = cy - 6; y < cy + 4; ++y)
        for (uint32_t x = cx - 10; x < cx + 10; ++x) cell(x, y, y < cy - 2 && (x < cx - 7 || x > cx + 6) ? 0x505050FFu : car);
    for (uint32_t y = cy + 4; y < cy + 8; ++y)
        for (uint32_t x : {cx - 10, cx - 9, cx - 8, cx + 7, cx + 8, cx + 9}) cell(x, y, 0x181818FFu);
    for (int b = 0; b < bars; ++b)
        for (uint32_t y = 3; y < 11; ++y)
            for (uint32_t x = 3 + uint32_t(b) * 5; x < 6 + uint32_t(b) * 5; ++x) cell(x, y, 0xFFFFFFFFu);
    return rgba;
}

}  // namespace

brresWriterFile slideSet(const std::string& name, const std::string& variants) {
    // A page is drawn at its picture's size. The layouts set the pages of a
    // lesson or an introduction side by side 160 apart ("a") or one under the
    // other 100 apart ("b"): "a" pages are upright, "b" pages wide strips, each
    // as large as its place allows without covering its neighbours.
    brresWriterFile set;
    for (const char variant : variants) {
        const uint32_t w = variant == 'b' ? 480 : 150, h = variant == 'b' ? 96 : 270;
        for (int page = 1; page <= 3; ++page)
            set.textures.push_back({"image" + std::to_string(page) + variant, w, h, 0,
                                    ddsFromRgba(w, h, slidePicture(w, h, driverColourOf(name), page, variant == 'b'))});
    }
    return set;
}
