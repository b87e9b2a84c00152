#pragma once
// What the pages a player meets first and between the screens show in a window
// picture: the logo pages and the title carry their names in lettering, not a
// flat fill; a loading page stands with its caption readable from its first
// frame, and its corner emblem is a picture, not a flat square.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/drawlistaudit.h"

namespace firstpages {

// Lettering in the box [x0, x1) x [y0, y1) of a picture: along some row the
// picture changes between that row's ground (its commonest colour) and a
// colour that stands out from it (contrast 3 or more) at least `strokes` times,
// as a line of letters does and a flat fill or a plain block does not.
inline bool lettered(const capturetest::CapturedBmp& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                     int strokes = 12) {
    int best = 0;
    for (uint32_t y = y0; y < y1 && y < p.height; y += 2) {
        std::map<uint32_t, int> counts;
        for (uint32_t x = x0; x < x1 && x < p.width; ++x) ++counts[p.rgb(x, y)];
        uint32_t ground = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, ground = colour;
        const double groundLight = drawaudit::luminance(ground);
        int changes = 0;
        bool inLetter = false;
        for (uint32_t x = x0; x < x1 && x < p.width; ++x) {
            const bool letter = drawaudit::contrastRatio(drawaudit::luminance(p.rgb(x, y)), groundLight) >= 3.0;
            changes += letter != inLetter ? 1 : 0;
            inLetter = letter;
        }
        best = std::max(best, changes);
    }
    return best >= strokes;
}

// Whether a sprite's box shows more than one colour: at least two colours each
// on a tenth of its pixels (a badge over what lies behind it, not a flat square).
inline bool pictured(const capturetest::CapturedBmp& p, const drawaudit::Item& sprite) {
    std::map<uint32_t, int> counts;
    int all = 0;
    for (int y = std::max(0, int(sprite.top)); y < std::min(int(p.height), int(sprite.bottom)); ++y)
        for (int x = std::max(0, int(sprite.left)); x < std::min(int(p.width), int(sprite.right)); ++x, ++all)
            ++counts[p.rgb(uint32_t(x), uint32_t(y)) & 0xF0F0F0u];
    int shares = 0;
    for (const auto& [colour, n] : counts) shares += n * 10 >= all ? 1 : 0;
    return all > 0 && shares >= 2;
}

// Specks round a text of a pixel font: pixels in the text's box grown by
// `margin`, within `tolerance` of the text's colour, that lie in no square of
// `stroke` x `stroke` such pixels. The font draws each of its source pixels as
// a square of screen pixels, so its own glyphs leave none; anything drawn
// finer over or beside them (a whole texture squeezed into a glyph's cell,
// say) does.
inline int specks(const capturetest::CapturedBmp& p, const drawaudit::Item& text, uint32_t colour, int stroke,
                  int margin = 6, int tolerance = 40) {
    const int x0 = std::max(0, int(text.left) - margin), y0 = std::max(0, int(text.top) - margin);
    const int x1 = std::min(int(p.width), int(text.right) + margin), y1 = std::min(int(p.height), int(text.bottom) + margin);
    auto lit = [&](int x, int y) { return x >= 0 && y >= 0 && p.near(uint32_t(x), uint32_t(y), colour, tolerance); };
    auto inSquare = [&](int x, int y) {
        for (int sy = y - stroke + 1; sy <= y; ++sy)
            for (int sx = x - stroke + 1; sx <= x; ++sx) {
                bool full = true;
                for (int yy = sy; yy < sy + stroke && full; ++yy)
                    for (int xx = sx; xx < sx + stroke && full; ++xx) full = lit(xx, yy);
                if (full) return true;
            }
        return false;
    };
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += lit(x, y) && !inSquare(x, y) ? 1 : 0;
    return n;
}

// The loading page's captions (the loading and the saving caption, drawn on
// the loading view at their own order) shown at half their alpha or more.
inline std::vector<const drawaudit::Item*> shownCaptions(const drawaudit::DrawList& page) {
    constexpr int kCaptionOrder = 10000;
    std::vector<const drawaudit::Item*> out;
    for (const drawaudit::Item* t : page.texts())
        if (t->view == "async" && t->order == kCaptionOrder && t->alpha >= 0.5f && !drawaudit::blank(t->spelled))
            out.push_back(t);
    return out;
}

}  // namespace firstpages
