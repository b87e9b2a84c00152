/*
 * Builds and paints the vertex strip of a round meter's sweep. build writes 80 inner/outer pairs
 * whose positions and texture coordinates come from the sines and cosines of the sweep angles,
 * using a shared table for the default sweep. It keeps a copy keyed on every input, so an
 * unchanged arc is copied rather than recomputed. Every build leaves all vertices white, so one of
 * the static colour functions must run after each build. Those functions rewrite only colours, by
 * vertex index, from a fill of 0..1.
 */
#include "game/hud/meters/meterarc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/math/colour.h"

namespace {
constexpr float kArcPi = 3.14159265f;

// An opaque grey packed as elColour::packRgba packs it, one channel worked out
// once for the three.
uint32_t grey(float g) {
    // The one byte fills red, green and blue; alpha is 0xFF in the low byte.
    const uint32_t c = elColour::channelByte(g);
    return (c << 24) | (c << 16) | (c << 8) | 0xFFu;
}

// The angles of the sweep never change: their sines and cosines and the
// sweep fraction are worked out once.
struct Angles {
    float s[gaMeterArc::kPairs], c[gaMeterArc::kPairs], t[gaMeterArc::kPairs];
    Angles() {
        // The step is 2 pi over 80 pairs. Angle k is -pi - k x step, and t = -angle / 2 pi runs
        // from 0.5 at k 0 to about 1.49 at k 79.
        const float step = (3.0f * kArcPi - kArcPi) / float(gaMeterArc::kPairs);
        for (int32_t k = 0; k < gaMeterArc::kPairs; ++k) {
            const float a = -kArcPi - float(k) * step;
            s[k] = std::sin(a);
            c[k] = std::cos(a);
            t[k] = -a / (2.0f * kArcPi);
        }
    }
};
const Angles& angles() {
    // Built on first use and shared by every arc.
    static const Angles table;
    return table;
}
}  // namespace

namespace {
// A power of two's reciprocal is exact: multiplying by it gives the quotient
// bit for bit.
bool exactReciprocal(float v) {
    int e = 0;
    // frexp gives a mantissa in 0.5..1, exactly 0.5 only for a power of two: 128 passes and 100
    // does not, while 0, the infinities and NaN fail.
    return v != 0.0f && std::isfinite(v) && std::frexp(v, &e) == 0.5f;
}

template <bool kMultiply>
void fill(elVisual2d::polygonPoint* p, const float* st, const float* ct, const float* tt, const gaMeterArc& a,
          const elVec2& scale) {
    // The reciprocals matter only in fill<true>, which build picks only for power-of-two sizes, so
    // both paths give the same bits.
    const float iu = 1.0f / a.textureSize.x, iv = 1.0f / a.textureSize.y;
    const float dx = a.outerTo.x - a.outerFrom.x, dy = a.outerTo.y - a.outerFrom.y;
    for (int32_t k = 0; k < gaMeterArc::kPairs; ++k, p += 2) {
        const float s = st[k], c = ct[k], t = tt[k];
        const float rx = a.outerFrom.x + dx * t;
        // The outer radius goes from outerFrom towards outerTo by t. With the defaults at k 0
        // (angle -pi, sine about 0, cosine -1), the inner vertex is (0, -30) times scale with
        // texture (0.5, 0.265625). The outer radius is 64 + 64 x 0.5 = 96, giving an outer vertex
        // of (0, -96) and texture v of (64 - 96) / 128 = -0.25.
        const float ry = a.outerFrom.y + dy * t;
        const float iu0 = a.textureCentre.x + a.innerRadius.x * s, iv0 = a.textureCentre.y + a.innerRadius.y * c;
        const float ou0 = a.textureCentre.x + rx * s, ov0 = a.textureCentre.y + ry * c;
        // Kept as is: the outer texture coordinates run past 0..1 along the sweep.
        p[0].u = kMultiply ? iu0 * iu : iu0 / a.textureSize.x;
        p[0].v = kMultiply ? iv0 * iv : iv0 / a.textureSize.y;
        p[0].x = a.innerRadius.x * s * scale.x;
        p[0].y = a.innerRadius.y * c * scale.y;
        p[1].u = kMultiply ? ou0 * iu : ou0 / a.textureSize.x;
        p[1].v = kMultiply ? ov0 * iv : ov0 / a.textureSize.y;
        p[1].x = rx * s * scale.x;
        p[1].y = ry * c * scale.y;
        p[0].colour = p[1].colour = 0xFFFFFFFFu;
    }
}
}  // namespace

// The comparison is bitwise, so 0 and -0 count as different; a mismatch only costs a rebuild.
bool gaMeterArc::Key::operator==(const Key& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }

gaMeterArc::Key gaMeterArc::keyOf(const elVec2& scale) const {
    // All twelve arc values plus the two of scale, so any change forces a rebuild.
    return Key{{innerRadius.x, innerRadius.y, outerFrom.x, outerFrom.y, outerTo.x, outerTo.y, textureCentre.x,
                textureCentre.y, textureSize.x, textureSize.y, sweep, divisor, scale.x, scale.y}};
}

void gaMeterArc::build(vectorfast<elVisual2d::polygonPoint>& points, const elVec2& scale) const {
    if (points.size() != static_cast<size_t>(2 * kPairs)) points.resize(2 * kPairs);
    const Key key = keyOf(scale);
    // The cache belongs to this arc and is mutable so build stays const. It holds white vertices,
    // so a hit also wipes earlier colours.
    if (m_cached && key == m_key) {
        // The same sweep as last time: its vertices as built then.
        std::memcpy(&points[0], m_cache, sizeof m_cache);
        return;
    }
    const Angles& table = angles();
    const float* st = table.s;
    const float* ct = table.c;
    const float* tt = table.t;
    float s[kPairs], c[kPairs], t[kPairs];
    // The meters' sweep uses the angles worked out once; other sweeps their own.
    if (sweep != 2.0f * kArcPi || divisor != 2.0f * kArcPi) {
        const float step = sweep / float(kPairs);
        for (int32_t k = 0; k < kPairs; ++k) {
            const float a = -kArcPi - float(k) * step;
            t[k] = divisor != 0.0f ? -a / divisor : 0.0f;
            s[k] = std::sin(a);
            c[k] = std::cos(a);
        }
        st = s;
        ct = c;
        tt = t;
    }
    // Multiplying is chosen only when both sizes are powers of two, where it equals dividing.
    if (exactReciprocal(textureSize.x) && exactReciprocal(textureSize.y))
        fill<true>(&points[0], st, ct, tt, *this, scale);
    else
        fill<false>(&points[0], st, ct, tt, *this, scale);
    // Copied before any colouring, so the cache stays white.
    std::memcpy(m_cache, &points[0], sizeof m_cache);
    m_key = key;
    m_cached = true;
}

void gaMeterArc::colour(vectorfast<elVisual2d::polygonPoint>& points, float fill) {
    const float h = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    // Example, fill 0.5 on 160 vertices: b = 40 pairs and f = 40 - 4 = 36. Vertices 0..71 are
    // white, 72..78 grey from 1 down to 0.925 (i 78: 1 - 3 / 40), and 79 on black. Fill 0 gives
    // all black; fill 1 gives white to 151, grey from 152 to 158, and vertex 159 black.
    const int32_t b = static_cast<int32_t>(h * float(kPairs));
    const int32_t f = std::max(0, b - static_cast<int32_t>(float(kPairs) * 0.05f));
    const int32_t n = static_cast<int32_t>(points.size());
    const uint32_t kWhite = elColour(1, 1, 1, 1).packRgba();
    const uint32_t kBlack = elColour(0, 0, 0, 1).packRgba();
    elVisual2d::polygonPoint* p = n > 0 ? &points[0] : nullptr;
    const int32_t whiteEnd = std::min(n, 2 * f);
    // The grey band runs only when 2b - 1 passes 2f, which needs b of 1 or more, so the division
    // by b never sees 0. An empty list leaves every loop empty.
    const int32_t greyEnd = std::min(n, std::max(whiteEnd, 2 * b - 1));
    int32_t i = 0;
    for (; i < whiteEnd; ++i) p[i].colour = kWhite;
    for (; i < greyEnd; ++i) p[i].colour = grey(1.0f - float(i / 2 - f) / float(b));
    for (; i < n; ++i) p[i].colour = kBlack;
}

void gaMeterArc::colourMultiplier(vectorfast<elVisual2d::polygonPoint>& points, float fill, float a) {
    const float h = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t half = n / 2;
    // Uses the same bands as colour, but counted from half the actual size and scaled by alpha.
    // Lit vertices are (a, a, a, a), the band fades as q = a x (1 - steps / j), and the rest is
    // black at alpha a. A j of 0 makes every vertex black.
    const int32_t j = static_cast<int32_t>(h * float(half));
    const int32_t k = std::max(0, j - static_cast<int32_t>(float(half) * 0.05f));
    const float alpha = std::clamp(std::isnan(a) ? 0.0f : a, 0.0f, 1.0f);
    for (int32_t i = 0; i < n; ++i) {
        elColour c;
        if (i < 2 * k)
            c = elColour(alpha, alpha, alpha, alpha);
        else if (i >= 2 * j - 1)
            c = elColour(0.0f, 0.0f, 0.0f, alpha);
        else {
            const float q = alpha * (1.0f - float(i / 2 - k) / float(j));
            c = elColour(q, q, q, alpha);
        }
        points[size_t(i)].colour = c.packRgba();
    }
}

void gaMeterArc::colourGrace(vectorfast<elVisual2d::polygonPoint>& points, float fill, float a) {
    const float h = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t g = n / 2;
    // Lit pairs minus 5 % of the pairs, counted from the end. Fill 0.5 on 160 vertices gives lit
    // 36 and limit 88, so vertices 89..159 take the timer colour. A fill of 0.05 or less gives
    // limit 160 and no coloured vertex.
    const int32_t lit = std::max(0, static_cast<int32_t>(float(g) * h) - static_cast<int32_t>(float(g) * 0.05f));
    const int32_t limit = 2 * g - 2 * lit;
    const float alpha = std::clamp(std::isnan(a) ? 0.0f : a, 0.0f, 1.0f);
    const uint32_t timer = h <= 0.35f ? elColour(1.0f, 0.0f, 0.0f, alpha).packRgba()
                                      : elColour(0.968f, 0.58f, 0.113f, 1.0f).packRgba();
    const uint32_t clear = elColour(0.0f, 0.0f, 0.0f, 0.0f).packRgba();
    for (int32_t i = 0; i < n; ++i) points[size_t(i)].colour = i > limit ? timer : clear;
}
