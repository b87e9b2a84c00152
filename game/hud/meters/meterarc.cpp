#include "game/hud/meters/meterarc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/colour.h"

namespace {
constexpr float kArcPi = 3.14159265f;

uint32_t grey(float g) {
    const float c = std::clamp(g, 0.0f, 1.0f);
    return elColour(c, c, c, 1.0f).packRgba();
}

// The angles of the sweep never change: their sines and cosines and the
// sweep fraction are worked out once.
struct Angles {
    float s[gaMeterArc::kPairs], c[gaMeterArc::kPairs], t[gaMeterArc::kPairs];
    Angles() {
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
    static const Angles table;
    return table;
}
}  // namespace

void gaMeterArc::build(vectorfast<elVisual2d::polygonPoint>& points, const elVec2& scale) const {
    if (points.size() != static_cast<size_t>(2 * kPairs)) points.resize(2 * kPairs);
    const Angles& table = angles();
    const bool standard = sweep == 2.0f * kArcPi && divisor == 2.0f * kArcPi;
    const float step = sweep / float(kPairs);
    for (int32_t k = 0; k < kPairs; ++k) {
        float t, s, c;
        if (standard) {
            t = table.t[k];
            s = table.s[k];
            c = table.c[k];
        } else {
            const float a = -kArcPi - float(k) * step;
            t = divisor != 0.0f ? -a / divisor : 0.0f;
            s = std::sin(a);
            c = std::cos(a);
        }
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

void gaMeterArc::colourMultiplier(vectorfast<elVisual2d::polygonPoint>& points, float fill, float a) {
    const float h = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t half = n / 2;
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
    const int32_t lit = std::max(0, static_cast<int32_t>(float(g) * h) - static_cast<int32_t>(float(g) * 0.05f));
    const int32_t limit = 2 * g - 2 * lit;
    const float alpha = std::clamp(std::isnan(a) ? 0.0f : a, 0.0f, 1.0f);
    const uint32_t timer = h <= 0.35f ? elColour(1.0f, 0.0f, 0.0f, alpha).packRgba()
                                      : elColour(0.968f, 0.58f, 0.113f, 1.0f).packRgba();
    const uint32_t clear = elColour(0.0f, 0.0f, 0.0f, 0.0f).packRgba();
    for (int32_t i = 0; i < n; ++i) points[size_t(i)].colour = i > limit ? timer : clear;
}
