#pragma once
// The lit sweep of the round meters (tyre heat, wheelie score): a strip of 80
// inner/outer vertex pairs around a circle whose outer radius grows along the
// sweep, coloured white up to the fill, fading grey over four pairs, black after.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/vectorfast.h"
#include "engine/visual/visual2d.h"

struct gaMeterArc {
    static constexpr int32_t kPairs = 80;
    elVec2 innerRadius{30, 30};
    elVec2 outerFrom{64, 64};
    elVec2 outerTo{128, 128};
    elVec2 textureCentre{64, 64};
    elVec2 textureSize{128, 128};
    // The sweep runs from -pi down to -pi - sweep in 80 steps; the outer
    // radius grows by the fraction -angle / divisor.
    float sweep = 6.28318531f;
    float divisor = 6.28318531f;

    // Rebuilds positions and texture coordinates (positions times the scale);
    // the list becomes 2 x 80 white vertices: colour them afterwards.
    void build(vectorfast<elVisual2d::polygonPoint>& points, const elVec2& scale) const;

private:
    // The last geometry built and what it was built from: the meters rebuild
    // the same sweep 15 times a second, so an unchanged one is copied.
    struct Key {
        float values[14];
        bool operator==(const Key& o) const;
    };
    Key keyOf(const elVec2& scale) const;
    mutable Key m_key{};
    mutable bool m_cached = false;
    mutable elVisual2d::polygonPoint m_cache[2 * kPairs];

public:
    // Colours for a fill of 0..1 (NaN as 0).
    static void colour(vectorfast<elVisual2d::polygonPoint>& points, float fill);
    // The points log's multiplier ring: lit to J = fill x pairs, fading over
    // the last 5 % of the pairs, at the ring's alpha a.
    static void colourMultiplier(vectorfast<elVisual2d::polygonPoint>& points, float fill, float a);
    // The points log's grace ring: vertices past the limit take the timer
    // colour (red at 35 % or less), the rest are clear.
    static void colourGrace(vectorfast<elVisual2d::polygonPoint>& points, float fill, float a);
};
