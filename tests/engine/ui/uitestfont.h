// A small font for layout tests on a 256 x 256 texture: glyphs drawn 8 pixels
// wide and 10 high advancing 10, a space of 4 advancing 5, a narrow 'i', a 'g'
// reaching 2 pixels lower and a '?' fallback.
#pragma once

#include <vector>

#include "engine/ui/uifont.h"
#include "engine/visual/visual2d.h"

namespace uitest {

inline elUIGlyphRow row(int code, float x, float w, float h, float ox, float oy, float advance, float narrow = 0) {
    elUIGlyphRow r;
    r.code = float(code);
    r.x = x;
    r.y = 0;
    r.width = w;
    r.height = h;
    r.offsetX = ox;
    r.offsetY = oy;
    r.advance = advance;
    r.narrow = narrow;
    return r;
}

inline std::vector<elUIGlyphRow> rows() {
    std::vector<elUIGlyphRow> out;
    out.push_back(row(' ', 0, 4, 10, 0, 0, 5));
    float x = 10;
    for (int c : {'a', 'b', 'c', 'd', 'e', 'f', 'A'}) {
        out.push_back(row(c, x, 8, 10, 1, 0, 10));
        x += 10;
    }
    out.push_back(row('i', x, 8, 10, 1, 0, 10, 1));
    out.push_back(row('g', x + 10, 8, 10, 1, 2, 10));
    out.push_back(row('?', x + 20, 8, 10, 1, 0, 9));
    return out;
}

inline elSSP<elUIFont> font() {
    return elSSP<elUIFont>(new elUIFont(elTextureResource("ui/fonts"), elTextureResource("font"), rows(), false, 3));
}

// The children of a group's chain in order.
inline std::vector<elVisual2d::child*> chain(const elVisual2d& group) {
    std::vector<elVisual2d::child*> out;
    for (elVisual2d::child* c = group.children.get(); c; c = c->next.get()) out.push_back(c);
    return out;
}

// Absolute x of every child as the 2D context places them (scale 1): a line
// start from the group's position, any other from the previous child.
inline std::vector<float> placedX(const elVisual2d& group) {
    std::vector<float> out;
    float previous = 0;
    for (elVisual2d::child* c : chain(group)) {
        previous = (c->alternativeOrigin ? 0.0f : previous) + c->x;
        out.push_back(previous);
    }
    return out;
}

}  // namespace uitest
