/*
 * Draws half an ellipse as 32 line segments, from centre - axisB through centre + axisA to centre
 * + axisB.
 */
#include "engine/visual/drawprim.h"

#include <cmath>

void elDrawPrim::drawHalfEllipse(const elVec3& centre, const elVec3& axisA, const elVec3& axisB) {
    constexpr int kSegments = 32;
    constexpr float kHalfPi = 1.5707964f;
    elVec3 previous = centre - axisB;
    for (int k = 1; k <= kSegments; ++k) {
        // The angle runs from -pi/2 to pi/2; k = 16 gives 0, the point centre + axisA.
        const float angle = -kHalfPi + 2.0f * kHalfPi * float(k) / float(kSegments);
        const elVec3 point = centre + axisA * std::cos(angle) + axisB * std::sin(angle);
        drawLine(previous, point);
        previous = point;
    }
}
