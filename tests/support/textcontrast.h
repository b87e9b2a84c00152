#pragma once
// Whether a text of a window picture can be read against what is drawn behind
// it: the contrast (as the web's accessibility rules reckon it, 1 for equal
// colours to 21 for black on white) between the text's colour and the median
// colour of the picture inside the text's box. A text's glyphs cover little of
// its box, so the median is the colour behind them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/capturedbmp.h"
#include "support/drawlistaudit.h"

namespace textcontrast {

// The relative luminance of 0xRRGGBB (sRGB channels made linear).
inline double luminance(uint32_t rgb) {
    auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

inline double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The median of each channel over the picture's pixels in [left, right) x
// [top, bottom), clipped to the picture; 0 when nothing is left.
inline uint32_t medianColour(const capturetest::CapturedBmp& p, float left, float top, float right, float bottom) {
    const int x0 = std::max(0, int(std::floor(left))), y0 = std::max(0, int(std::floor(top)));
    const int x1 = std::min(int(p.width), int(std::ceil(right))), y1 = std::min(int(p.height), int(std::ceil(bottom)));
    std::vector<uint8_t> channel[3];
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = p.rgb(uint32_t(x), uint32_t(y));
            for (int k = 0; k < 3; ++k) channel[k].push_back(uint8_t(c >> (16 - 8 * k)));
        }
    if (channel[0].empty()) return 0;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint8_t>& v = channel[k];
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
        out |= uint32_t(v[v.size() / 2]) << (16 - 8 * k);
    }
    return out;
}

// The contrast of a text drawn in `colour` against the picture in its box.
inline double textContrast(const capturetest::CapturedBmp& p, const drawaudit::Item& text, uint32_t colour) {
    return contrast(colour, medianColour(p, text.left, text.top, text.right, text.bottom));
}

// The same for a line of several items: the picture in the box around them all.
inline double lineContrast(const capturetest::CapturedBmp& p, const std::vector<const drawaudit::Item*>& parts,
                           uint32_t colour) {
    if (parts.empty()) return 0.0;
    float left = parts[0]->left, top = parts[0]->top, right = parts[0]->right, bottom = parts[0]->bottom;
    for (const drawaudit::Item* i : parts) {
        left = std::min(left, i->left);
        top = std::min(top, i->top);
        right = std::max(right, i->right);
        bottom = std::max(bottom, i->bottom);
    }
    return contrast(colour, medianColour(p, left, top, right, bottom));
}

}  // namespace textcontrast
