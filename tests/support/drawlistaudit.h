#pragma once
// Reads back the draw list a window picture leaves beside it ("<name>.draw.txt",
// see platform/win/graphics/capture/drawlist.h) and audits it for what a player
// would call broken: characters the font has no glyph for, mirrored or
// upside-down texts, texts off the screen or outside the safe frame where a
// screen keeps them in it, texts over each other or drawn twice at one place,
// sprites whose texture was never found, texts that stand for a missing string
// and units with no figure before them. The picture itself is audited for the
// missing-texture colour, for sprites that show as flat white blocks and for
// texts that do not stand out from what is drawn behind them. What lies behind
// a veil (a fade of the whole view a pop-up draws before itself) is the screen
// the pop-up stands over: it is not held against what is drawn in front of it,
// nor judged by its darkened pixels.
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
    // Drawn before a veil that darkens or lightens the view by at least half.
    bool veiled = false;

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

// A list in the draw-list text form; `read` stays false when it is not one.
inline DrawList parseDrawList(std::istream& in) {
    DrawList out;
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
        if (kind == "veil") {
            std::string view;
            int order = 0;
            float level = 0;
            fields >> view >> order >> level;
            if (fields && std::fabs(level) >= 0.5f)
                for (Item& under : out.items) under.veiled = true;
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

// The list at `path`; `read` stays false when the file is missing or not a draw list.
inline DrawList readDrawList(const std::string& path) {
    std::ifstream in(path);
    return parseDrawList(in);
}

inline DrawList parseDrawListText(const std::string& text) {
    std::istringstream in(text);
    return parseDrawList(in);
}

// Texts a screen stacks on purpose (a caption over its own panel's text,
// say): two texts overlap without fault when one holds the first words and
// the other the second.
struct Stacked {
    std::string first, second;
};

// What a screen asks of its picture beyond the common rules.
struct Rules {
    std::vector<Stacked> stacked;
    // Texts holding any of these words stand inside the safe frame: 7.5 % of the
    // width in from either side, 5 % of the height from the top and the bottom.
    std::vector<std::string> safeArea;
    // No sprite is drawn over a text: a sprite listed after a shown text (the
    // list is in drawing order) may not overlap it by more than two pixels each
    // way, so no plate, ring or cap covers a caption or a figure written as text.
    bool textsOnTop = false;
};

// The texts the string manager shows in place of a missing one: "(ERROR)" for a
// key whose group is not loaded, and each line of the placeholder script a
// subtitle key the table lacks gives.
inline bool standsForMissingString(const std::string& text) {
    static const char* const kPlaceholders[] = {"(ERROR)", "look-up has not been found",
                                                "properly set-up in the LOC spreadsheet", "all you'll ever see"};
    for (const char* placeholder : kPlaceholders)
        if (text.find(placeholder) != std::string::npos) return true;
    return false;
}

inline bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

inline std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The units the game writes after a figure (metres, feet, speeds, points, seconds).
inline bool isUnit(const std::string& text) {
    static const char* const kUnits[] = {"M", "FT", "FEET", "KPH", "MPH", "PTS", "SEC"};
    const std::string t = trimmed(text);
    for (const char* u : kUnits)
        if (t == u) return true;
    return false;
}

inline bool hasDigit(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a figure stands just before a unit on its line: a text with a digit,
// or a glyph-sized sprite (a figure's cell), ending at most 80 pixels left of it.
inline bool figureBefore(const DrawList& list, const Item& unit) {
    const float h = unit.bottom - unit.top;
    for (const Item& i : list.items) {
        if (&i == &unit || i.alpha < 0.05f) continue;
        if (i.text && !hasDigit(i.spelled)) continue;
        if (!i.text && i.right - i.left > 64.0f) continue;
        const float shared = std::min(i.bottom, unit.bottom) - std::max(i.top, unit.top);
        if (shared < 0.25f * h) continue;
        if (i.right <= unit.left + 2.0f && i.right >= unit.left - 80.0f) return true;
    }
    return false;
}

inline std::string describe(const Item& i) {
    std::ostringstream out;
    if (i.text)
        out << "text \"" << i.spelled << "\" (font " << i.font << ")";
    else
        out << "sprite " << i.textureSet << "/" << i.texture;
    out << " at " << i.left << "," << i.top << "-" << i.right << "," << i.bottom;
    return out.str();
}

// Items drawn under something else: for each of `items` (pointers into the
// list) that is shown, every sprite listed after it (so drawn over it) that
// overlaps it by more than two pixels each way and is not itself one of
// `items` nor faded below a twentieth. Figures made of glyph cells pass their
// cells together, so neighbouring cells do not count against each other.
inline std::vector<std::string> coveredItems(const DrawList& list, const std::vector<const Item*>& items) {
    std::vector<std::string> faults;
    for (const Item* under : items) {
        if (under->alpha < 0.05f || under->veiled || (under->text && blank(under->spelled))) continue;
        const size_t at = size_t(under - list.items.data());
        for (size_t k = at + 1; k < list.items.size(); ++k) {
            const Item& over = list.items[k];
            if (over.text || over.alpha < 0.05f || !over.overlaps(*under, 2.0f)) continue;
            if (std::find(items.begin(), items.end(), &over) != items.end()) continue;
            faults.push_back(describe(*under) + ": drawn under " + describe(over));
        }
    }
    return faults;
}

// How far a figure made of glyph cells stands out: the contrast of the
// picture in the box round all its cells, as a text's is judged.
inline double textContrast(const Item& text, const capturetest::CapturedBmp& p);
inline double figureContrast(const std::vector<const Item*>& cells, const capturetest::CapturedBmp& p) {
    if (cells.empty()) return 0.0;
    Item box = *cells[0];
    for (const Item* c : cells) {
        box.left = std::min(box.left, c->left);
        box.top = std::min(box.top, c->top);
        box.right = std::max(box.right, c->right);
        box.bottom = std::max(box.bottom, c->bottom);
    }
    return textContrast(box, p);
}

// What the list shows broken, one line each (empty when nothing is).
inline std::vector<std::string> audit(const DrawList& list, const Rules& rules) {
    std::vector<std::string> faults;
    if (!list.read) return {"no draw list"};
    const std::vector<Stacked>& stacked = rules.stacked;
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
        if (standsForMissingString(i.spelled)) faults.push_back(describe(i) + ": stands for a missing string");
        for (const std::string& words : rules.safeArea)
            if (i.spelled.find(words) != std::string::npos &&
                (i.left < 0.075f * W - 1 || i.right > 0.925f * W + 1 || i.top < 0.05f * H - 1 || i.bottom > 0.95f * H + 1)) {
                faults.push_back(describe(i) + ": outside the safe frame");
                break;
            }
        if (isUnit(i.spelled) && !figureBefore(list, i)) faults.push_back(describe(i) + ": a unit with no figure before it");
        seen.push_back(&i);
    }
    if (rules.textsOnTop)
        for (const std::string& fault : coveredItems(list, list.texts())) faults.push_back(fault);
    // Overlaps: more than two pixels each way, unless one is the other's shadow
    // (the same text at the same size a few pixels off) or the screen stacks
    // them. The same text at the very same place is drawn twice.
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b) {
            const Item& x = *seen[a];
            const Item& y = *seen[b];
            // A text behind a veil and one in front of it are not side by side.
            if (x.veiled != y.veiled || !x.overlaps(y, 2.0f)) continue;
            const float dx = std::fabs(x.left - y.left), dy = std::fabs(x.top - y.top);
            const bool sameSize = std::fabs((x.right - x.left) - (y.right - y.left)) <= 2 &&
                                  std::fabs((x.bottom - x.top) - (y.bottom - y.top)) <= 2;
            if (x.spelled == y.spelled && sameSize && dx < 0.5f && dy < 0.5f) {
                faults.push_back(describe(x) + ": drawn twice at one place");
                continue;
            }
            if (x.spelled == y.spelled && sameSize && dx <= 6 && dy <= 6) continue;
            bool allowed = false;
            for (const Stacked& s : stacked)
                allowed = allowed ||
                          (x.spelled.find(s.first) != std::string::npos && y.spelled.find(s.second) != std::string::npos) ||
                          (y.spelled.find(s.first) != std::string::npos && x.spelled.find(s.second) != std::string::npos);
            if (!allowed) faults.push_back(describe(x) + " overlaps " + describe(y));
        }
    return faults;
}

inline std::vector<std::string> audit(const DrawList& list, const std::vector<Stacked>& stacked = {}) {
    return audit(list, Rules{stacked, {}, false});
}

// Sprites that show in the picture as flat white blocks: a texture drawn as the
// white it fell back to, or a piece of plain white standing in for art. A
// sprite of at least 6 x 6 pixels, mostly opaque, whose box is nine tenths
// near-white while the ring just around it is mostly not (a sprite over a
// white ground is not a block).
inline std::vector<std::string> whiteBlocks(const DrawList& list, const capturetest::CapturedBmp& p) {
    std::vector<std::string> faults;
    if (!list.read || p.empty()) return faults;
    const auto white = [&](int x, int y) {
        const uint32_t c = p.rgb(uint32_t(x), uint32_t(y));
        return !(c & 0xFF000000u) && (c >> 16 & 0xFF) >= 0xE8 && (c >> 8 & 0xFF) >= 0xE8 && (c & 0xFF) >= 0xE8;
    };
    for (const Item& i : list.items) {
        if (i.text || i.veiled || i.alpha < 0.5f || i.right - i.left < 6 || i.bottom - i.top < 6) continue;
        const int x0 = std::max(0, int(std::ceil(i.left))), y0 = std::max(0, int(std::ceil(i.top)));
        const int x1 = std::min(int(p.width), int(i.right)), y1 = std::min(int(p.height), int(i.bottom));
        int inside = 0, whiteInside = 0;
        for (int y = y0 + 1; y < y1 - 1; y += 2)
            for (int x = x0 + 1; x < x1 - 1; x += 2) {
                ++inside;
                whiteInside += white(x, y) ? 1 : 0;
            }
        if (inside < 4 || whiteInside * 10 < inside * 9) continue;
        int ring = 0, whiteRing = 0;
        for (int d = 2; d <= 4; d += 2) {
            for (int x = x0 - d; x < x1 + d; x += 2)
                for (int y : {y0 - d - 1, y1 + d}) {
                    if (x < 0 || y < 0 || x >= int(p.width) || y >= int(p.height)) continue;
                    ++ring;
                    whiteRing += white(x, y) ? 1 : 0;
                }
            for (int y = y0 - d; y < y1 + d; y += 2)
                for (int x : {x0 - d - 1, x1 + d}) {
                    if (x < 0 || y < 0 || x >= int(p.width) || y >= int(p.height)) continue;
                    ++ring;
                    whiteRing += white(x, y) ? 1 : 0;
                }
        }
        if (ring > 0 && whiteRing * 2 < ring) faults.push_back(describe(i) + ": a flat white block");
    }
    return faults;
}

// The relative luminance of a 0xRRGGBB colour (sRGB channels made linear).
inline double luminance(uint32_t rgb) {
    const auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// The contrast ratio of two luminances, 1 (none) to 21 (black on white).
inline double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// How far a text stands out in the picture: the luminance contrast between
// its glyphs and the ground of its box. The ground is the median pixel of the
// box (glyphs cover less than half of it); the glyphs are the pixels furthest
// from it, the brightest or the darkest fortieth, whichever differs more (a
// text drawn under a plate or in the ground's own colour has none that do).
inline double textContrast(const Item& text, const capturetest::CapturedBmp& p) {
    const int x0 = std::max(0, int(std::ceil(text.left))), y0 = std::max(0, int(std::ceil(text.top)));
    const int x1 = std::min(int(p.width), int(text.right)), y1 = std::min(int(p.height), int(text.bottom));
    std::vector<double> l;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) l.push_back(luminance(p.rgb(uint32_t(x), uint32_t(y))));
    if (l.size() < 16) return 21.0;
    std::sort(l.begin(), l.end());
    const double ground = l[l.size() / 2];
    const size_t tail = std::max<size_t>(1, l.size() / 40);
    return std::max(contrastRatio(l[tail - 1], ground), contrastRatio(l[l.size() - tail], ground));
}

// Texts a player cannot read: a shown text (not blank, not fading in or out
// below a quarter of its alpha, at least 4 pixels each way on the screen, not mirrored or upside down, which
// are faults of their own) whose glyphs differ from the ground of
// its box by less than `minimum` in luminance contrast. White on cream is
// about 1.1, white on light grey 1.7, a light caption on a mid-grey plate 3.
inline std::vector<std::string> unreadableTexts(const DrawList& list, const capturetest::CapturedBmp& p,
                                                double minimum = 2.0) {
    std::vector<std::string> faults;
    if (!list.read || p.empty()) return faults;
    for (const Item& i : list.items) {
        if (!i.text || i.veiled || blank(i.spelled) || i.alpha < 0.25f || i.mirrored || i.upsideDown) continue;
        if (std::min(i.right, float(p.width)) - std::max(i.left, 0.0f) < 4 ||
            std::min(i.bottom, float(p.height)) - std::max(i.top, 0.0f) < 4)
            continue;
        const double ratio = textContrast(i, p);
        if (ratio < minimum) {
            std::ostringstream why;
            why.precision(2);
            why << std::fixed << ": hard to read (contrast " << ratio << " with what lies behind it)";
            faults.push_back(describe(i) + why.str());
        }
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
