#include "game/ghost/ghoststate.h"

#include <cmath>

namespace {

float ghostLerp(float a, float b, float t) { return a + (b - a) * t; }

elVec3 lerp3(const elVec3& a, const elVec3& b, float t) {
    return elVec3(ghostLerp(a.x, b.x, t), ghostLerp(a.y, b.y, t), ghostLerp(a.z, b.z, t));
}

elVec3 normalised(const elVec3& v, const elVec3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
    return elVec3(v.x / length, v.y / length, v.z / length);
}

elVec3 cross(const elVec3& a, const elVec3& b) {
    return elVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

void gaGhostCarState::clear() {
    for (elVec3& r : rows) r = elVec3();
    position = elVec3();
    steer = 0.0f;
    for (float& w : wheels) w = 0.0f;
    heading = 0.0f;
    pair[0] = pair[1] = 0.0f;
    time = 0.0f;
    step = 0.0f;
    for (int32_t i = 0; i < kLayers; ++i) {
        layerTime[i] = -1.0f;
        layerWeight[i] = -1.0f;
    }
    steps = 0;
    driving = reversing = throttleOn = belowReference = 0;
}

void gaGhostCarState::rebuildRows() {
    rows[1] = normalised(rows[1], rows[1]);
    rows[2] = normalised(rows[2], rows[2]);
    rows[0] = normalised(cross(rows[1], rows[2]), elVec3(0.0f, 0.0f, 1.0f));
}

gaGhostCarState interpolateGhostStates(const gaGhostCarState& a, const gaGhostCarState& b, float t) {
    gaGhostCarState out;
    for (int i = 0; i < 3; ++i) out.rows[i] = normalised(lerp3(a.rows[i], b.rows[i], t), lerp3(a.rows[i], b.rows[i], t));
    out.position = lerp3(a.position, b.position, t);
    out.steer = ghostLerp(a.steer, b.steer, t);
    for (int i = 0; i < 4; ++i) out.wheels[i] = ghostLerp(a.wheels[i], b.wheels[i], t);
    out.heading = ghostLerp(a.heading, b.heading, t);
    for (int i = 0; i < 2; ++i) out.pair[i] = ghostLerp(a.pair[i], b.pair[i], t);
    out.step = ghostLerp(a.step, b.step, t);
    out.time = ghostLerp(a.time, b.time, t);
    const gaGhostCarState& nearer = t >= 0.5f ? b : a;
    out.driving = nearer.driving;
    out.reversing = nearer.reversing;
    out.throttleOn = nearer.throttleOn;
    out.belowReference = nearer.belowReference;
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) {
        if (a.layerWeight[i] < 0.0f || b.layerWeight[i] < 0.0f) {
            out.layerWeight[i] = nearer.layerWeight[i];
            out.layerTime[i] = nearer.layerTime[i];
        } else {
            out.layerWeight[i] = ghostLerp(a.layerWeight[i], b.layerWeight[i], t);
            out.layerTime[i] = ghostLerp(a.layerTime[i], b.layerTime[i], t);
        }
    }
    out.steps = 0;
    return out;
}
