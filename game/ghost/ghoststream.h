// The ghost frame stream: one flags byte per frame (and an extension byte), then the
// parts that changed, little-endian. Directions, steering and small deltas travel as
// 16-bit values of x / 2 (x clamped to +-2) scaled by 16383.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/ghost/ghoststate.h"

namespace gaGhostStream {

// Flags byte.
constexpr uint8_t kRow1 = 0x01;
constexpr uint8_t kRow2 = 0x02;
constexpr uint8_t kPositionDelta = 0x04;
constexpr uint8_t kPositionAbsolute = 0x08;
constexpr uint8_t kSteer = 0x10;
constexpr uint8_t kWheels = 0x20;
constexpr uint8_t kStep = 0x40;
constexpr uint8_t kExtension = 0x80;
// Extension byte.
constexpr uint8_t kPair = 0x01;
constexpr uint8_t kCarFlags = 0x02;
constexpr uint8_t kLayers = 0x04;
constexpr uint8_t kBreakup = 0x08;
constexpr uint8_t kTeleport = 0x10;
constexpr uint8_t kParachute = 0x20;

constexpr float kShortScale = 16383.0f;

// trunc(clamp(x, -2, 2) x 16383); NaN gives 0. The clamped product lies within
// +-32766, where converting to an integer truncates toward zero like trunc.
inline int16_t quantise(float x) {
    if (std::isnan(x)) return 0;
    const float c = x < -2.0f ? -2.0f : (x > 2.0f ? 2.0f : x);
    return static_cast<int16_t>(static_cast<int32_t>(c * kShortScale));
}
// quantise on four lanes at once, each lane as the scalar form gives it.
using ShortLanes = int16_t __attribute__((vector_size(8)));
inline ShortLanes quantiseLanes(gaGhostLanes x) {
    using L = gaGhostLanes;
    using M = gaGhostIntLanes;
    const M number = x == x;
    const L kept = L(M(x) & number);
    const M low = kept < -2.0f, high = kept > 2.0f;
    const L minusTwo = {-2.0f, -2.0f, -2.0f, -2.0f}, two = {2.0f, 2.0f, 2.0f, 2.0f};
    const L clamped = L((M(kept) & ~(low | high)) | (M(minusTwo) & low) | (M(two) & high));
    return __builtin_convertvector(__builtin_convertvector(clamped * kShortScale, M), ShortLanes);
}
// q / 16383 rounded to float. The product in double lies far closer to the exact
// quotient than any float rounding boundary does (no quotient of a 16-bit integer
// by 16383 falls on or near one), so it rounds to the same float as the division.
inline float dequantise(int16_t q) { return static_cast<float>(static_cast<double>(q) * (1.0 / 16383.0)); }

// What a decoded frame carried besides the car state.
struct FrameEvents {
    bool teleport = false;
    bool parachute = false;
    bool breakup = false;
    // The frame carried a layers part (the layer arrays were rewritten).
    bool layers = false;
    uint32_t breakupValues[3] = {};
};

enum class DecodeResult { ok, truncated, badLayer };

// Decodes the frame at `offset` of data[0..size) onto `state` (which holds the
// previous frame): deltas add to it, a missing step part gives 1 x defaultStep.
// On ok, offset moves past the frame. A frame that runs past `size` or names a
// layer of 26 or more changes nothing and is reported.
DecodeResult decodeFrame(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state,
                         float defaultStep, FrameEvents& events);

// Checks the frame at `offset` against data[0..size) without decoding it: ok, or
// what decodeFrame would report. (Inline, with applyFrame below: playback runs
// them once a frame.)
inline DecodeResult checkFrame(const uint8_t* data, uint32_t size, uint32_t offset);
// Decodes a frame that checkFrame passed onto `state` and moves offset past it.
inline void applyFrame(const uint8_t* data, uint32_t& offset, gaGhostCarState& state, float defaultStep,
                       FrameEvents& events);
// The same with the pose fields before time in `pose` (state's own are neither read
// nor written); the rest of the frame goes to `state`.
inline void applyFrameToLanes(const uint8_t* data, uint32_t& offset, gaGhostPoseLanes& pose,
                              gaGhostCarState& state, float defaultStep, FrameEvents& events);

namespace detail {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr uint32_t kLayerEntry = 7;

// Unchecked little-endian reads of a frame that checkFrame passed.
struct Cursor {
    const uint8_t* at;
    uint8_t u8() { return *at++; }
    float s16() {
        const uint16_t raw = uint16_t(at[0] | (uint16_t(at[1]) << 8));
        at += 2;
        return dequantise(int16_t(raw));
    }
    uint32_t u32() {
        const uint32_t v = uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
        at += 4;
        return v;
    }
    float f32() {
        const uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    void addTo(elVec3& v) {
        const float x = s16(), y = s16(), z = s16();
        v = elVec3(v.x + x, v.y + y, v.z + z);
    }
};

// The bytes a flags byte asks for (itself, the extension byte and the fixed parts),
// and those an extension byte asks for before the layers part.
constexpr uint8_t flagBytes(uint32_t flags) {
    return uint8_t(1 + ((flags & kExtension) ? 1 : 0) + ((flags & kRow1) ? 6 : 0) + ((flags & kRow2) ? 6 : 0) +
                   ((flags & kPositionDelta) ? 8 : ((flags & kPositionAbsolute) ? 14 : 0)) +
                   ((flags & kSteer) ? 2 : 0) + ((flags & kWheels) ? 8 : 0) + ((flags & kStep) ? 3 : 0));
}
constexpr uint8_t extensionBytes(uint32_t extension) {
    return uint8_t(((extension & kPair) ? 4 : 0) + ((extension & kCarFlags) ? 1 : 0));
}
template <uint8_t (*Bytes)(uint32_t)>
struct ByteTable {
    uint8_t bytes[256];
    constexpr ByteTable() : bytes() {
        for (uint32_t i = 0; i < 256; ++i) bytes[i] = Bytes(i);
    }
};
inline constexpr ByteTable<flagBytes> kFlagBytes;
inline constexpr ByteTable<extensionBytes> kExtensionBytes;

}  // namespace detail

inline DecodeResult checkFrame(const uint8_t* data, uint32_t size, uint32_t offset) {
    if (!data || offset >= size) return DecodeResult::truncated;
    const uint32_t left = size - offset;
    const uint8_t* at = data + offset;
    const uint8_t flags = at[0];
    uint8_t extension = 0;
    if (flags & kExtension) {
        if (left < 2) return DecodeResult::truncated;
        extension = at[1];
    }
    uint32_t need = uint32_t(detail::kFlagBytes.bytes[flags]) + detail::kExtensionBytes.bytes[extension];
    if (extension & kLayers) {
        if (left < need + 1) return DecodeResult::truncated;
        const uint32_t count = at[need];
        need += 1;
        // Entries count in order, as the decoder reads them: an entry must be
        // whole before its layer index is judged.
        for (uint32_t i = 0; i < count; ++i) {
            if (left < need + detail::kLayerEntry) return DecodeResult::truncated;
            if (at[need] >= gaGhostCarState::kLayers) return DecodeResult::badLayer;
            need += detail::kLayerEntry;
        }
    }
    if (extension & kBreakup) need += 12;
    return left < need ? DecodeResult::truncated : DecodeResult::ok;
}

namespace detail {

// w in the lanes of `mask`, v in the others (bit for bit).
inline gaGhostLanes pick(gaGhostIntLanes mask, gaGhostLanes w, gaGhostLanes v) {
    return gaGhostLanes((gaGhostIntLanes(w) & mask) | (gaGhostIntLanes(v) & ~mask));
}

}  // namespace detail

[[gnu::always_inline]] inline void applyFrameToLanes(const uint8_t* data, uint32_t& offset, gaGhostPoseLanes& pose,
                                                     gaGhostCarState& state, float defaultStep,
                                                     FrameEvents& events) {
    using detail::pick;
    using L = gaGhostLanes;
    using M = gaGhostIntLanes;
    detail::Cursor in{data + offset};
    const float previousTime = state.time;
    FrameEvents seen;
    const uint8_t flags = in.u8();
    const uint8_t extension = (flags & kExtension) ? in.u8() : 0;
    L* const v = pose.v;
    // Deltas add in their own lanes only; the others keep their bits.
    if (flags & kRow1) {
        const float x = in.s16(), y = in.s16(), z = in.s16();
        v[0] = pick(M{0, 0, 0, -1}, v[0] + L{0.0f, 0.0f, 0.0f, x}, v[0]);
        v[1] = pick(M{-1, -1, 0, 0}, v[1] + L{y, z, 0.0f, 0.0f}, v[1]);
    }
    if (flags & kRow2) {
        const float x = in.s16(), y = in.s16(), z = in.s16();
        v[1] = pick(M{0, 0, -1, -1}, v[1] + L{0.0f, 0.0f, x, y}, v[1]);
        v[2] = pick(M{-1, 0, 0, 0}, v[2] + L{z, 0.0f, 0.0f, 0.0f}, v[2]);
    }
    if (flags & kPositionDelta) {
        const float x = in.s16(), y = in.s16(), z = in.s16();
        v[2] = pick(M{0, -1, -1, -1}, v[2] + L{0.0f, x, y, z}, v[2]);
        v[4][1] = in.s16() * detail::kPi;
    } else if (flags & kPositionAbsolute) {
        const float x = in.f32(), y = in.f32(), z = in.f32();
        v[2] = pick(M{0, -1, -1, -1}, L{0.0f, x, y, z}, v[2]);
        v[4][1] = in.s16() * detail::kPi;
    }
    if (flags & kSteer) v[3][0] = in.s16() * detail::kPi;
    if (flags & kWheels) {
        const float w0 = in.s16(), w1 = in.s16(), w2 = in.s16(), w3 = in.s16();
        v[3] = L{v[3][0], w0, w1, w2};
        v[4][0] = w3;
    }
    state.steps = 1;
    state.step = defaultStep;
    if (flags & kStep) {
        state.steps = in.u8();
        state.step = in.s16();
    }
    if (extension & kPair) {
        v[4][2] = in.s16();
        v[4][3] = in.s16();
    }
    if (extension & kCarFlags) {
        const uint8_t carFlags = in.u8();
        state.driving = carFlags & 1;
        state.reversing = (carFlags >> 1) & 1;
        state.throttleOn = (carFlags >> 2) & 1;
        state.belowReference = (carFlags >> 3) & 1;
    }
    if (extension & kLayers) {
        const uint8_t count = in.u8();
        for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) state.layerTime[i] = state.layerWeight[i] = -1.0f;
        for (uint8_t i = 0; i < count; ++i) {
            const uint8_t layer = in.u8();
            state.layerWeight[layer] = in.s16();
            state.layerTime[layer] = in.f32();
        }
    }
    if (extension & kBreakup) {
        for (uint32_t& value : seen.breakupValues) value = in.u32();
        seen.breakup = true;
    }
    seen.layers = (extension & kLayers) != 0;
    seen.teleport = (extension & kTeleport) != 0;
    seen.parachute = (extension & kParachute) != 0;
    state.time = previousTime + state.step * float(state.steps);
    events = seen;
    offset = uint32_t(in.at - data);
}

inline void applyFrame(const uint8_t* data, uint32_t& offset, gaGhostCarState& state, float defaultStep,
                       FrameEvents& events) {
    gaGhostPoseLanes pose = ghostPoseLanes(state);
    applyFrameToLanes(data, offset, pose, state, defaultStep, events);
    storeGhostPoseLanes(pose, state);
}

}  // namespace gaGhostStream
