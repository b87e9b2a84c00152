#include "game/hud/meters/meterarc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/colour.h"

namespace {
constexpr float kPi = 3.14159265f;

uint32_t grey(float g) {
    const float c = std::clamp(g, 0.0f, 1.0f);
    return elColour(c, c, c, 1.0f).packRgba();
}

// The angles of the sweep never change: their sines and cosines and the
// sweep fraction are worked out once.
struct Angles {
    float s[gaMeterArc::kPairs], c[gaMeterArc::kPairs], t[gaMeterArc::kPairs];
    Angles() {
        const float step = (3.0f * kPi - kPi) / float(gaMeterArc::kPairs);
        for (int32_t k = 0; k < gaMeterArc::kPairs; ++k) {
            const float a = -kPi - float(k) * step;
            s[k] = std::sin(a);
            c[k] = std::cos(a);
            t[k] = -a / (2.0f * kPi);
        }
    }
};
const Angles& angles() {
    static const Angles table;
    return table;
}
}  // namespace

void gaMeterArc::build(vectorfast<elVisual2d::polygonPoint>& points, const elVec2& scale) const {
    if (points.size() != static_cast<size_t>(2 * kPairs)) points.resize(2 * kPairs);
    const Angles& table = angles();
    for (int32_t k = 0; k < kPairs; ++k) {
        const float t = table.t[k];
        const float s = table.s[k], c = table.c[k];
        const float rx = outerFrom.x + (outerTo.x - outerFrom.x) * t;
        const float ry = outerFrom.y + (outerTo.y - outerFrom.y) * t;
        elVisual2d::polygonPoint& in = points[size_t(2 * k)];
        elVisual2d::polygonPoint& out = points[size_t(2 * k + 1)];
        // Kept as is: the outer texture coordinates run past 0..1 along the sweep.
        in.u = (textureCentre.x + innerRadius.x * s) / textureSize.x;
        in.v = (textureCentre.y + innerRadius.y * c) / textureSize.y;
        in.x = innerRadius.x * s * scale.x;
        in.y = innerRadius.y * c * scale.y;
        out.u = (textureCentre.x + rx * s) / textureSize.x;
        out.v = (textureCentre.y + ry * c) / textureSize.y;
        out.x = rx * s * scale.x;
        out.y = ry * c * scale.y;
    }
}

void gaMeterArc::colour(vectorfast<elVisual2d::polygonPoint>& points, float fill) {
    const float h = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    const int32_t b = static_cast<int32_t>(h * float(kPairs));
    const int32_t f = std::max(0, b - static_cast<int32_t>(float(kPairs) * 0.05f));
    const int32_t n = static_cast<int32_t>(points.size());
    const uint32_t kWhite = elColour(1, 1, 1, 1).packRgba();
    const uint32_t kBlack = elColour(0, 0, 0, 1).packRgba();
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c;
        if (i < 2 * f)
            c = kWhite;
        else if (i < 2 * b - 1)
            c = grey(1.0f - float(i / 2 - f) / float(b));
        else
            c = kBlack;
        points[size_t(i)].colour = c;
    }
}
