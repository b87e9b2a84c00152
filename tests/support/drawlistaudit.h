#pragma once
// Reads back the draw list a window picture leaves beside it ("<name>.draw.txt",
// see platform/win/graphics/capture/drawlist.h) and audits it for what a player
// would call broken: characters the font has no glyph for, mirrored or
// upside-down texts, texts off the screen, texts over each other, sprites whose
// texture was never found and texts that stand for a missing string. The
// picture itself is audited for the missing-texture colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/capturedbmp.h"

namespace drawaudit {

struct Item {
    bool text = false;
    std::string view;
    int order = 0;
    bool found = true;
    int font = -1;
    int missingGlyphs = 0;
    bool mirrored = false;
    bool upsideDown = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    float alpha = 1;
    std::string textureSet, texture;
    std::string spelled;

    bool overlaps(const Item& o, float margin) const {
        return std::min(right, o.right) - std::max(left, o.left) > margin &&
               std::min(bottom, o.bottom) - std::max(top, o.top) > margin;
    }
};

struct DrawList {
    bool read = false;
    uint32_t width = 0, height = 0;
    std::vector<Item> items;

    std::vector<const Item*> texts() const {
        std::vector<const Item*> out;
        for (const Item& i : items)
            if (i.text) out.push_back(&i);
        return out;
    }
    // The texts that spell `words` somewhere.
    std::vector<const Item*> textsWith(const std::string& words) const {
        std::vector<const Item*> out;
        for (const Item& i : items)
            if (i.text && i.spelled.find(words) != std::string::npos) out.push_back(&i);
        return out;
    }
    std::vector<const Item*> sprites(const std::string& texture) const {
        std::vector<const Item*> out;
        for (const Item& i : items)
            if (!i.text && i.texture == texture) out.push_back(&i);
        return out;
    }
};

inline std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The list at `path`; `read` stays false when the file is missing or not a draw list.
inline DrawList readDrawList(const std::string& path) {
    DrawList out;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != "pelmar draw list 1") return out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "area") {
            fields >> out.width >> out.height;
            continue;
        }
        Item i;
        i.text = kind == "text";
        if (!i.text && kind != "sprite") continue;
        int mirrored = 0, upsideDown = 0, found = 1;
        fields >> i.view >> i.order;
        if (i.text)
            fields >> i.font >> i.missingGlyphs >> mirrored >> upsideDown;
        else
            fields >> found;
        fields >> i.left >> i.top >> i.right >> i.bottom >> i.alpha;
        if (i.text) {
            std::string rest;
            fields.get();  // the one space before the text
            std::getline(fields, rest);
            i.spelled = unescaped(rest);
        } else {
            fields >> i.textureSet >> i.texture;
        }
        if (!fields && !i.text) return out;
        i.mirrored = mirrored != 0;
        i.upsideDown = upsideDown != 0;
        i.found = found != 0;
        out.items.push_back(i);
    }
    out.read = out.width > 0 && out.height > 0;
    return out;
}

// Texts a screen stacks on purpose (a caption over its own panel's text,
// say): two texts overlap without fault when one holds the first words and
// the other the second.
struct Stacked {
    std::string first, second;
};

inline bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

inline std::string describe(const Item& i) {
    std::ostringstream out;
    if (i.text)
        out << "text \"" << i.spelled << "\" (font " << i.font << ")";
    else
        out << "sprite " << i.textureSet << "/" << i.texture;
    out << " at " << i.left << "," << i.top << "-" << i.right << "," << i.bottom;
    return out.str();
}

// What the list shows broken, one line each (empty when nothing is).
inline std::vector<std::string> audit(const DrawList& list, const std::vector<Stacked>& stacked = {}) {
    std::vector<std::string> faults;
    if (!list.read) return {"no draw list"};
    const float W = float(list.width), H = float(list.height);
    std::vector<const Item*> seen;
    for (const Item& i : list.items) {
        if (!i.text) {
            if (!i.found) faults.push_back(describe(i) + ": its texture was not found");
            continue;
        }
        if (blank(i.spelled) || i.alpha < 0.05f) continue;
        if (i.missingGlyphs > 0)
            faults.push_back(describe(i) + ": " + std::to_string(i.missingGlyphs) + " characters its font has no glyph for");
        if (i.mirrored) faults.push_back(describe(i) + ": mirrored");
        if (i.upsideDown) faults.push_back(describe(i) + ": upside down");
        if (i.left < -1 || i.top < -1 || i.right > W + 1 || i.bottom > H + 1)
            faults.push_back(describe(i) + ": not inside the screen");
        if (i.spelled.find("(ERROR)") != std::string::npos || i.spelled.find("has not been found") != std::string::npos)
            faults.push_back(describe(i) + ": stands for a missing string");
        seen.push_back(&i);
    }
    // Overlaps: more than two pixels each way, unless one is the other's shadow
    // (the same text a few pixels off) or the screen stacks them.
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b) {
            const Item& x = *seen[a];
            const Item& y = *seen[b];
            if (!x.overlaps(y, 2.0f)) continue;
            if (x.spelled == y.spelled && std::fabs(x.left - y.left) <= 6 && std::fabs(x.top - y.top) <= 6) continue;
            bool allowed = false;
            for (const Stacked& s : stacked)
                allowed = allowed ||
                          (x.spelled.find(s.first) != std::string::npos && y.spelled.find(s.second) != std::string::npos) ||
                          (y.spelled.find(s.first) != std::string::npos && x.spelled.find(s.second) != std::string::npos);
            if (!allowed) faults.push_back(describe(x) + " overlaps " + describe(y));
        }
    return faults;
}

// Pixels (every second one each way) of the missing-texture colour, magenta.
inline int missingTextureColour(const capturetest::CapturedBmp& p) {
    int n = 0;
    for (uint32_t y = 0; y < p.height; y += 2)
        for (uint32_t x = 0; x < p.width; x += 2) n += p.near(x, y, 0xff00ff, 12) ? 1 : 0;
    return n;
}

}  // namespace drawaudit
