#include "game/ghost/ghoststate.h"

#include <cmath>
#include <cstddef>
#include <cstring>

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

// normalised(v, v) for a vector expected to be of unit length already. The square
// root of a float rounds to exactly 1 only for 1 and the float just above it (the
// next one up has a root nearer 1 + 2^-23, and every one below 1 a root nearer
// 1 - 2^-24); then the result is v / 1, which is v bit for bit. Such a vector (most
// of a row once normalised) skips the root and the division.
elVec3 normalisedNearUnit(const elVec3& v, const elVec3& fallback) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    uint32_t bits;
    std::memcpy(&bits, &squared, sizeof bits);
    constexpr uint32_t kOne = 0x3F800000u;
    if (bits - kOne <= 1u) return v;
    const float length = std::sqrt(squared);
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

elVec3 finishLerpedRow(const elVec3& lerped) {
    const elVec3 once = normalised(lerped, lerped);
    return normalisedNearUnit(once, once);
}

elVec3 rowZeroOf(const elVec3& row1, const elVec3& row2) {
    return normalisedNearUnit(cross(row1, row2), elVec3(0.0f, 0.0f, 1.0f));
}

void gaGhostCarState::normaliseLerpedRows() {
    rows[1] = normalised(rows[1], rows[1]);
    rows[2] = normalised(rows[2], rows[2]);
}

void gaGhostCarState::rebuildRows() {
    rows[1] = normalised(rows[1], rows[1]);
    rows[2] = normalised(rows[2], rows[2]);
    rows[0] = normalised(cross(rows[1], rows[2]), elVec3(0.0f, 0.0f, 1.0f));
}

void interpolateGhostPoseInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out) {
    out.rows[1] = lerpGhostRow(a.rows[1], b.rows[1], t);
    out.rows[2] = lerpGhostRow(a.rows[2], b.rows[2], t);
    interpolateGhostMotionInto(a, b, t, out);
}

void interpolateGhostMotionInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out) {
    out.position = lerp3(a.position, b.position, t);
    out.steer = ghostLerp(a.steer, b.steer, t);
    for (int i = 0; i < 4; ++i) out.wheels[i] = ghostLerp(a.wheels[i], b.wheels[i], t);
    out.heading = ghostLerp(a.heading, b.heading, t);
    for (int i = 0; i < 2; ++i) out.pair[i] = ghostLerp(a.pair[i], b.pair[i], t);
    finishGhostMotionInto(a, b, t, out);
}

void finishGhostMotionInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out) {
    out.step = ghostLerp(a.step, b.step, t);
    out.time = ghostLerp(a.time, b.time, t);
    const gaGhostCarState& nearer = t >= 0.5f ? b : a;
    out.driving = nearer.driving;
    out.reversing = nearer.reversing;
    out.throttleOn = nearer.throttleOn;
    out.belowReference = nearer.belowReference;
    out.steps = 0;
}

void interpolateGhostLayersInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out) {
    const gaGhostCarState& nearer = t >= 0.5f ? b : a;
    // Without branches (a bit mask picks the copy or the lerp) and into local arrays,
    // so that the layers go in vector steps.
    float weights[gaGhostCarState::kLayers], times[gaGhostCarState::kLayers];
    uint32_t nearWeight[gaGhostCarState::kLayers], nearTime[gaGhostCarState::kLayers];
    std::memcpy(nearWeight, nearer.layerWeight, sizeof nearWeight);
    std::memcpy(nearTime, nearer.layerTime, sizeof nearTime);
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) {
        const uint32_t copied = 0u - uint32_t((a.layerWeight[i] < 0.0f) | (b.layerWeight[i] < 0.0f));
        const float weight = ghostLerp(a.layerWeight[i], b.layerWeight[i], t);
        const float time = ghostLerp(a.layerTime[i], b.layerTime[i], t);
        uint32_t weightBits, timeBits;
        std::memcpy(&weightBits, &weight, sizeof weightBits);
        std::memcpy(&timeBits, &time, sizeof timeBits);
        weightBits = (nearWeight[i] & copied) | (weightBits & ~copied);
        timeBits = (nearTime[i] & copied) | (timeBits & ~copied);
        std::memcpy(&weights[i], &weightBits, sizeof weightBits);
        std::memcpy(&times[i], &timeBits, sizeof timeBits);
    }
    std::memcpy(out.layerWeight, weights, sizeof weights);
    std::memcpy(out.layerTime, times, sizeof times);
}

void interpolateGhostStatesInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out) {
    interpolateGhostPoseInto(a, b, t, out);
    interpolateGhostLayersInto(a, b, t, out);
}

namespace {

// Infinity, NaN, -0 or a subnormal (kept out as well, in case the arithmetic ever
// runs with subnormals flushed).
uint32_t oddForLerp(uint32_t bits) {
    constexpr uint32_t kExponent = 0x7F800000u, kNegativeZero = 0x80000000u;
    const uint32_t exponent = bits & kExponent;
    return uint32_t(exponent == kExponent) | uint32_t(bits == kNegativeZero) |
           uint32_t((exponent == 0) & ((bits & 0x007FFFFFu) != 0));
}

}  // namespace

bool ghostLayersInterpolateToThemselves(const gaGhostCarState& s) {
    uint32_t weights[gaGhostCarState::kLayers], times[gaGhostCarState::kLayers];
    std::memcpy(weights, s.layerWeight, sizeof weights);
    std::memcpy(times, s.layerTime, sizeof times);
    uint32_t bad = 0;
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i)
        bad |= uint32_t(!(s.layerWeight[i] < 0.0f)) & (oddForLerp(weights[i]) | oddForLerp(times[i]));
    return bad == 0;
}

namespace {

// Layers four (and at the end two) at a time, through the compiler's vector types:
// plain element-wise IEEE operations, so every lane rounds as the scalar form does.
template <int N>
struct LayerLanes {
    using Values = float __attribute__((vector_size(4 * N)));
    using Mask = int32_t __attribute__((vector_size(4 * N)));

    static Values load(const float* at) {
        Values v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    static void store(float* at, Values v) { std::memcpy(at, &v, sizeof v); }
    static Mask bits(const float* at) {
        Mask v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }

    // Layers first..first+N-1 held bit for bit: the lanes that differ from `kept`,
    // and those running with a NaN (which compare as moved even so).
    static void held(const gaGhostCarState& now, const gaGhostCarState& kept, int32_t first, Mask& differ,
                     Mask& nan) {
        const Values weight = load(now.layerWeight + first), time = load(now.layerTime + first);
        differ |= (bits(now.layerWeight + first) != bits(kept.layerWeight + first)) |
                  (bits(now.layerTime + first) != bits(kept.layerTime + first));
        nan |= ~(weight < Values{}) & ((weight != weight) | (time != time));
    }

    // Layers first..first+N-1: -1 in `changed` for those running and moved; then
    // taken over. Returns the lanes written to `changed`; `nan` gains the lanes
    // running with a NaN.
    static Mask take(const gaGhostCarState& now, gaGhostCarState& kept, int32_t first, int32_t* changed, Mask& nan) {
        const Values weight = load(now.layerWeight + first), time = load(now.layerTime + first);
        const Mask stopped = weight < Values{};
        const Mask moved =
            ~stopped & ((weight != load(kept.layerWeight + first)) | (time != load(kept.layerTime + first)));
        nan |= ~stopped & ((weight != weight) | (time != time));
        const Mask minusOne = (Mask)(Values{} - 1.0f);
        store(kept.layerWeight + first, (Values)((minusOne & stopped) | ((Mask)weight & ~stopped)));
        store(kept.layerTime + first, (Values)((minusOne & stopped) | ((Mask)time & ~stopped)));
        std::memcpy(changed + first, &moved, sizeof moved);
        return moved;
    }
};

}  // namespace

void takeLayersBits(const gaGhostCarState& from, gaGhostCarState& to) {
    // Held layers, the usual case, store nothing.
    if (sameGhostLayerBits(from, to)) return;
    std::memcpy(to.layerTime, from.layerTime, sizeof from.layerTime);
    std::memcpy(to.layerWeight, from.layerWeight, sizeof from.layerWeight);
}

uint32_t takeRecordedLayers(const gaGhostCarState& now, gaGhostCarState& kept, bool& keptMayHoldNaN) {
    static_assert(gaGhostCarState::kLayers == 26, "six groups of four and one of two");
    // The lanes are or-ed as vectors; the bits are read out only when one is set,
    // which is seldom: layers mostly hold still from frame to frame.
    // Mostly the layers are those kept bit for bit (stopped ones already at -1):
    // then nothing is taken over and only a running NaN counts as moved. Bit for bit
    // the same, `now` holds a running NaN exactly when `kept` does: known to hold
    // none, the NaN test is left out.
    if (!keptMayHoldNaN) {
        if (sameGhostLayerBits(now, kept)) return 0;
    } else {
        LayerLanes<4>::Mask differ = {}, nan = {};
        LayerLanes<2>::Mask lastDiffer = {}, lastNan = {};
        for (int32_t first = 0; first < 24; first += 4) LayerLanes<4>::held(now, kept, first, differ, nan);
        LayerLanes<2>::held(now, kept, 24, lastDiffer, lastNan);
        const int32_t anyDiffer = differ[0] | differ[1] | differ[2] | differ[3] | lastDiffer[0] | lastDiffer[1];
        const int32_t anyNan = nan[0] | nan[1] | nan[2] | nan[3] | lastNan[0] | lastNan[1];
        if (!(anyDiffer | anyNan)) {
            keptMayHoldNaN = false;
            return 0;
        }
    }
    int32_t changed[gaGhostCarState::kLayers];
    LayerLanes<4>::Mask any = {}, nan = {};
    LayerLanes<2>::Mask lastNan = {};
    for (int32_t first = 0; first < 24; first += 4) any |= LayerLanes<4>::take(now, kept, first, changed, nan);
    const LayerLanes<2>::Mask last = LayerLanes<2>::take(now, kept, 24, changed, lastNan);
    keptMayHoldNaN = (nan[0] | nan[1] | nan[2] | nan[3] | lastNan[0] | lastNan[1]) != 0;
    if (!(any[0] | any[1] | any[2] | any[3] | last[0] | last[1])) return 0;
    uint32_t moved = 0;
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) moved |= uint32_t(changed[i] & 1) << i;
    return moved;
}

gaGhostCarState interpolateGhostStates(const gaGhostCarState& a, const gaGhostCarState& b, float t) {
    gaGhostCarState out;
    const elVec3 row0 = lerp3(a.rows[0], b.rows[0], t);
    out.rows[0] = normalised(row0, row0);
    interpolateGhostStatesInto(a, b, t, out);
    out.normaliseLerpedRows();
    return out;
}
