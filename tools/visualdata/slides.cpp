#include "tools/visualdata/slides.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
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

// A page of a lesson that teaches one event, drawn as that event looks: a
// wide strip ("b" page) seen from the side (the drag strip, the boost pads of
// a top-speed run) or from above (a drift round a corner).
class lessonPage {
public:
    lessonPage(uint32_t width, uint32_t height) : w(width), h(height), rgba(size_t(width) * height * 4) {}

    void fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = std::max(0, y0); y < std::min(int(h), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(int(w), x1); ++x) put(x, y, c);
    }
    // A disc, or the half of it above its centre.
    void disc(int cx, int cy, int r, uint32_t c, bool upperHalf = false) {
        for (int y = cy - r; y <= (upperHalf ? cy : cy + r); ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) putClipped(x, y, c);
    }
    void line(int x0, int y0, int x1, int y1, int thick, uint32_t c) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
            fill(x - thick / 2, y - thick / 2, x - thick / 2 + thick, y - thick / 2 + thick, c);
        }
    }
    // A rectangle of half sizes (hx, hy) round (cx, cy), turned by `degrees`.
    void turnedBox(float cx, float cy, float hx, float hy, float degrees, uint32_t c) {
        const float a = degrees * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a);
        const int reach = int(std::ceil(std::sqrt(hx * hx + hy * hy)));
        for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
            for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
                const float dx = float(x) - cx, dy = float(y) - cy;
                if (std::fabs(dx * cs + dy * sn) <= hx && std::fabs(-dx * sn + dy * cs) <= hy) putClipped(x, y, c);
            }
    }
    // The car from the side, its nose to the right, standing on `ground`.
    void sideCar(int x, int ground, uint32_t body) {
        fill(x - 30, ground - 22, x + 30, ground - 8, body);
        fill(x - 14, ground - 32, x + 12, ground - 22, body);
        fill(x - 10, ground - 30, x + 8, ground - 24, 0x9CC8E8FFu);
        disc(x - 18, ground - 7, 7, 0x181818FFu);
        disc(x + 18, ground - 7, 7, 0x181818FFu);
    }
    // Speed streaks trailing the car to its left.
    void streaks(int x, int ground, int length) {
        for (int i = 0; i < 3; ++i) line(x - 36 - length, ground - 26 + 8 * i, x - 36, ground - 26 + 8 * i, 2, 0xFFFFFFFFu);
    }
    // The page's number as bars in the top left corner.
    void bars(int n) {
        for (int b = 0; b < n; ++b) fill(4 + 6 * b, 4, 8 + 6 * b, 14, 0xFFFFFFFFu);
    }
    std::vector<uint8_t> take() { return std::move(rgba); }

    const uint32_t w, h;

private:
    void put(int x, int y, uint32_t c) {
        uint8_t* p = &rgba[(size_t(y) * w + size_t(x)) * 4];
        p[0] = uint8_t(c >> 24);
        p[1] = uint8_t(c >> 16);
        p[2] = uint8_t(c >> 8);
        p[3] = uint8_t(c);
    }
    void putClipped(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < int(w) && y < int(h)) put(x, y, c);
    }
    std::vector<uint8_t> rgba;
};

constexpr uint32_t kDusk = 0xF0A060FFu, kDay = 0x70A8E8FFu, kGrass = 0x3C8A30FFu, kTarmac = 0x505050FFu, kLesson = 0xC0C0C0FFu;

// The drag race and its parachute: the car with the chute packed, the chute
// open behind it, and the car stopped just short of the chequered end line.
std::vector<uint8_t> parachutePage(uint32_t w, uint32_t h, int page) {
    lessonPage p(w, h);
    const int ground = int(h) - 16;
    p.fill(0, 0, int(w), ground, kDusk);
    p.fill(0, ground, int(w), int(h), kTarmac);
    const int line = int(w) - 60;
    for (int y = ground; y < int(h); y += 4)
        for (int x = line; x < line + 12; x += 4) p.fill(x, y, x + 4, y + 4, ((x - line + y - ground) / 4) % 2 ? 0xFFFFFFFFu : 0x000000FFu);
    if (page == 1) {
        p.sideCar(150, ground, kLesson);
        p.fill(114, ground - 26, 120, ground - 16, 0xE03030FFu);  // the packed chute
        p.streaks(150, ground, 60);
    } else if (page == 2) {
        p.sideCar(260, ground, kLesson);
        p.disc(170, ground - 30, 26, 0xE03030FFu, true);  // the open canopy
        p.fill(144, ground - 30, 197, ground - 27, 0xE03030FFu);
        p.line(170, ground - 28, 232, ground - 18, 1, 0x202020FFu);
        p.line(150, ground - 28, 232, ground - 18, 1, 0x202020FFu);
        p.line(190, ground - 28, 232, ground - 18, 1, 0x202020FFu);
    } else {
        p.sideCar(line - 50, ground, kLesson);
        p.disc(line - 120, ground - 8, 9, 0xE03030FFu, true);  // the chute, fallen
        // The distance left: an arrow from the car's nose to the line.
        p.line(line - 18, ground - 40, line - 2, ground - 40, 2, 0xFFD000FFu);
        p.line(line - 6, ground - 44, line - 2, ground - 40, 2, 0xFFD000FFu);
        p.line(line - 6, ground - 36, line - 2, ground - 40, 2, 0xFFD000FFu);
    }
    p.bars(page);
    return p.take();
}

// A top-speed run: the boost pad ahead, the car on it with flames, and the
// car flat out down the straight, by day (the drag race's pages are at dusk).
std::vector<uint8_t> topSpeedPage(uint32_t w, uint32_t h, int page) {
    lessonPage p(w, h);
    const int ground = int(h) - 16;
    p.fill(0, 0, int(w), ground, kDay);
    p.fill(0, ground, int(w), int(h), kTarmac);
    const int pad = 240;
    const auto chevrons = [&](int x0) {
        p.fill(x0, ground, x0 + 60, ground + 8, 0x202020FFu);
        for (int i = 0; i < 3; ++i) {
            const int x = x0 + 8 + 18 * i;
            p.line(x, ground + 1, x + 6, ground + 4, 2, 0xFFD000FFu);
            p.line(x + 6, ground + 4, x, ground + 7, 2, 0xFFD000FFu);
        }
    };
    chevrons(pad);
    if (page == 1) {
        p.sideCar(90, ground, kLesson);
    } else if (page == 2) {
        p.sideCar(pad + 30, ground, kLesson);
        for (int i = 0; i < 3; ++i) p.line(pad - 20, ground - 12 - 4 * i, pad - 2, ground - 14 - 2 * i, 3, 0xFF7020FFu);
    } else {
        p.sideCar(int(w) - 60, ground, kLesson);
        p.streaks(int(w) - 60, ground, 200);
    }
    p.bars(page);
    return p.take();
}

// Drifting, seen from above: the car sliding sideways into the corner, its
// tyre marks behind it, and straight again before the wall.
std::vector<uint8_t> driftPage(uint32_t w, uint32_t h, int page) {
    lessonPage p(w, h);
    p.fill(0, 0, int(w), int(h), kGrass);
    // The road: along the strip, turning down at the right.
    p.fill(0, 20, int(w) - 80, 76, kTarmac);
    p.fill(int(w) - 136, 20, int(w) - 80, int(h), kTarmac);
    p.fill(int(w) - 70, 0, int(w) - 62, int(h), 0xA8A8A0FFu);  // the wall
    const uint32_t marks = 0x202020FFu;
    if (page == 1) {
        p.turnedBox(200, 48, 20, 10, -30, kLesson);
    } else if (page == 2) {
        p.line(120, 46, 300, 54, 2, marks);
        p.line(120, 58, 300, 64, 2, marks);
        p.turnedBox(325, 52, 20, 10, -40, kLesson);
    } else {
        p.line(200, 44, 360, 56, 2, marks);
        p.line(360, 56, 372, 80, 2, marks);
        p.turnedBox(int(w) - 108, 80, 10, 16, 0, kLesson);
    }
    p.bars(page);
    return p.take();
}

// The pages of a lesson that has a scene of its own, or empty.
std::vector<uint8_t> lessonPicture(const std::string& name, uint32_t w, uint32_t h, int page) {
    if (name == "vogmt4") return driftPage(w, h, page);
    if (name == "vogmt5") return topSpeedPage(w, h, page);
    if (name == "vogmt6") return parachutePage(w, h, page);
    return {};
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
        for (int page = 1; page <= 3; ++page) {
            // The lessons of the drag race, the top-speed run and drifting
            // show their event; the others the road scene.
            std::vector<uint8_t> picture = variant == 'b' ? lessonPicture(name, w, h, page) : std::vector<uint8_t>();
            if (picture.empty()) picture = slidePicture(w, h, driverColourOf(name), page, variant == 'b');
            set.textures.push_back({"image" + std::to_string(page) + variant, w, h, 0, ddsFromRgba(w, h, picture)});
        }
    }
    return set;
}
