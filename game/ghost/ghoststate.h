// One frame of a recorded car: the car matrix's rows 1 and 2 (row 0 is rebuilt), its
// position, steering, wheels, heading, two damage values, the frame's time and step,
// the 26 animation layers and four car flags.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/math/vec.h"

struct gaGhostCarState {
    static constexpr int32_t kLayers = 26;

    elVec3 rows[3];
    elVec3 position;
    float steer = 0.0f;
    float wheels[4] = {};
    float heading = 0.0f;
    float pair[2] = {};
    float time = 0.0f;
    float step = 0.0f;
    // -1 marks a layer that is not running.
    float layerTime[kLayers];
    float layerWeight[kLayers];
    int32_t steps = 0;
    uint8_t driving = 0;
    uint8_t reversing = 0;
    uint8_t throttleOn = 0;
    uint8_t belowReference = 0;

    gaGhostCarState() { clear(); }
    // Zeros, both layer arrays at -1.
    void clear();
    // Rows 1 and 2 normalised as interpolation leaves them (kept as they are when
    // their length is zero or not finite).
    void normaliseLerpedRows();
    // Rows 1 and 2 normalised, row 0 their normalised cross product ((0,0,1) when
    // they are parallel or zero).
    void rebuildRows();
};

// Four floats as the compiler's vector type: element-wise IEEE operations, so each
// lane rounds as the scalar form does.
using gaGhostLanes = float __attribute__((vector_size(16)));
using gaGhostIntLanes = int32_t __attribute__((vector_size(16)));

// The pose fields before time (rows, position, steering, wheels, heading, pair) as
// five groups of four floats: 0 = row 0 and row 1 x; 1 = row 1 y z and row 2 x y;
// 2 = row 2 z and the position; 3 = steering and wheels 0-2; 4 = wheel 3, heading
// and pair. Recording and playback read and store the pose in these groups, so that
// a read finds the whole group in one earlier store.
struct gaGhostPoseLanes {
    static constexpr size_t kGroups = 5;
    gaGhostLanes v[kGroups];
};
static_assert(std::is_standard_layout_v<gaGhostCarState> && std::is_trivially_copyable_v<gaGhostCarState>);
static_assert(offsetof(gaGhostCarState, rows) == 0 && offsetof(gaGhostCarState, position) == 36 &&
                  offsetof(gaGhostCarState, steer) == 48 && offsetof(gaGhostCarState, wheels) == 52 &&
                  offsetof(gaGhostCarState, heading) == 68 && offsetof(gaGhostCarState, pair) == 72 &&
                  offsetof(gaGhostCarState, time) == sizeof(gaGhostPoseLanes),
              "the lane groups follow the state's layout");
inline gaGhostPoseLanes ghostPoseLanes(const gaGhostCarState& s) {
    gaGhostPoseLanes p;
    std::memcpy(&p, &s, sizeof p);
    return p;
}
inline void storeGhostPoseLanes(const gaGhostPoseLanes& p, gaGhostCarState& s) {
    std::memcpy(static_cast<void*>(&s), &p, sizeof p);
}
// With the pose groups, every field but the two layer arrays: time and step, and
// the fields after the layer arrays.
inline void copyGhostPoseTail(const gaGhostCarState& from, gaGhostCarState& to) {
    constexpr size_t kAt = sizeof(gaGhostPoseLanes), kEnd = offsetof(gaGhostCarState, layerTime);
    constexpr size_t kAfterLayers = offsetof(gaGhostCarState, steps);
    static_assert(offsetof(gaGhostCarState, layerWeight) + sizeof(float) * gaGhostCarState::kLayers == kAfterLayers);
    auto* out = reinterpret_cast<unsigned char*>(&to);
    const auto* in = reinterpret_cast<const unsigned char*>(&from);
    std::memcpy(out + kAt, in + kAt, kEnd - kAt);
    std::memcpy(out + kAfterLayers, in + kAfterLayers, sizeof(gaGhostCarState) - kAfterLayers);
}

// Both layer arrays of a and b bit for bit the same: the two arrays lie together,
// 52 floats compared as 13 groups of four.
inline bool sameGhostLayerBits(const gaGhostCarState& a, const gaGhostCarState& b) {
    constexpr size_t kAt = offsetof(gaGhostCarState, layerTime);
    static_assert(offsetof(gaGhostCarState, layerWeight) == kAt + sizeof(float) * gaGhostCarState::kLayers,
                  "the layer arrays lie together");
    constexpr int32_t kGroups = 2 * gaGhostCarState::kLayers / 4;
    static_assert(kGroups * 4 == 2 * gaGhostCarState::kLayers, "whole groups");
    const auto* x = reinterpret_cast<const unsigned char*>(&a) + kAt;
    const auto* y = reinterpret_cast<const unsigned char*>(&b) + kAt;
    gaGhostIntLanes differ = {};
    for (int32_t i = 0; i < kGroups; ++i) {
        gaGhostIntLanes p, q;
        std::memcpy(&p, x + 16 * i, sizeof p);
        std::memcpy(&q, y + 16 * i, sizeof q);
        differ |= p ^ q;
    }
    return !(differ[0] | differ[1] | differ[2] | differ[3]);
}

// The pose's rows one at a time, as the shown state gets them: a lerped row 1 or 2
// is normalised after interpolation and again when the rows are rebuilt; row 0 is
// the normalised cross product of the finished rows 1 and 2 ((0,0,1) when they are
// parallel or zero).
elVec3 finishLerpedRow(const elVec3& lerped);
elVec3 rowZeroOf(const elVec3& row1, const elVec3& row2);

// The state between a and b at t (0..1): rows lerped and normalised; position,
// steering, wheels, heading, pair and step lerped; flags from the nearer side; a
// layer missing on either side is copied from the nearer side; steps 0.
gaGhostCarState interpolateGhostStates(const gaGhostCarState& a, const gaGhostCarState& b, float t);
// The same into `out` (neither a nor b), except the rows: rows 1 and 2 are left as
// the plain lerps (normaliseLerpedRows finishes them) and row 0 as it was, for the
// caller to rebuild from rows 1 and 2.
void interpolateGhostStatesInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out);
// interpolateGhostStatesInto in two halves: everything but the layers, and the layers.
void interpolateGhostPoseInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out);
void interpolateGhostLayersInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out);
// The pose half without rows 1 and 2: position, steering, wheels, heading, pair,
// step, time, flags and steps.
void interpolateGhostMotionInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out);
// Its tail past the pose lanes: step and time lerped, the flags from the nearer
// frame, steps 0 (playback's lane form makes the rest itself).
void finishGhostMotionInto(const gaGhostCarState& a, const gaGhostCarState& b, float t, gaGhostCarState& out);
// One lerped row, as interpolation makes it.
inline elVec3 lerpGhostRow(const elVec3& a, const elVec3& b, float t) {
    return elVec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
// True when every running layer (weight not below 0) has a finite weight and time,
// none of them -0 or subnormal. Between two states whose layers are bit for bit
// these, the layers interpolate to themselves bit for bit at any t in [-0, 1]:
// (x - x) * t is +0 or -0 and x + 0 is x, which fails only for -0, infinities and
// NaN (and subnormals, were they flushed).
bool ghostLayersInterpolateToThemselves(const gaGhostCarState& s);
// Gives `to` the layers of `from`, storing only when they differ bit for bit.
void takeLayersBits(const gaGhostCarState& from, gaGhostCarState& to);
// The recorder's layer step. Returns the bit mask (bit i for layer i) of the layers
// running in `now` (weight not below 0) whose weight or time differs from `kept`'s,
// then sets kept's layers to now's, those not running at -1 (time and weight).
// keptMayHoldNaN says whether kept may hold a running layer with a NaN weight or
// time (true when unknown) and comes back saying whether it does. (Known to hold
// none, layers bit for bit the same as kept's give 0 and change nothing.)
uint32_t takeRecordedLayers(const gaGhostCarState& now, gaGhostCarState& kept, bool& keptMayHoldNaN);
