#include "game/ghost/ghoststream.h"

#include <cmath>
#include <cstring>

namespace gaGhostStream {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kLayerEntry = 7;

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

}  // namespace

DecodeResult checkFrame(const uint8_t* data, uint32_t size, uint32_t offset) {
    if (!data || offset >= size) return DecodeResult::truncated;
    const uint32_t left = size - offset;
    const uint8_t* at = data + offset;
    const uint8_t flags = at[0];
    uint32_t need = 1;
    uint8_t extension = 0;
    if (flags & kExtension) {
        if (left < 2) return DecodeResult::truncated;
        extension = at[1];
        need = 2;
    }
    if (flags & kRow1) need += 6;
    if (flags & kRow2) need += 6;
    if (flags & kPositionDelta)
        need += 8;
    else if (flags & kPositionAbsolute)
        need += 14;
    if (flags & kSteer) need += 2;
    if (flags & kWheels) need += 8;
    if (flags & kStep) need += 3;
    if (extension & kPair) need += 4;
    if (extension & kCarFlags) need += 1;
    if (extension & kLayers) {
        if (left < need + 1) return DecodeResult::truncated;
        const uint32_t count = at[need];
        need += 1;
        // Entries count in order, as the decoder reads them: an entry must be
        // whole before its layer index is judged.
        for (uint32_t i = 0; i < count; ++i) {
            if (left < need + kLayerEntry) return DecodeResult::truncated;
            if (at[need] >= gaGhostCarState::kLayers) return DecodeResult::badLayer;
            need += kLayerEntry;
        }
    }
    if (extension & kBreakup) need += 12;
    return left < need ? DecodeResult::truncated : DecodeResult::ok;
}

void applyFrame(const uint8_t* data, uint32_t& offset, gaGhostCarState& state, float defaultStep,
                FrameEvents& events) {
    Cursor in{data + offset};
    const float previousTime = state.time;
    FrameEvents seen;
    const uint8_t flags = in.u8();
    const uint8_t extension = (flags & kExtension) ? in.u8() : 0;
    if (flags & kRow1) in.addTo(state.rows[1]);
    if (flags & kRow2) in.addTo(state.rows[2]);
    if (flags & kPositionDelta) {
        in.addTo(state.position);
        state.heading = in.s16() * kPi;
    } else if (flags & kPositionAbsolute) {
        state.position.x = in.f32();
        state.position.y = in.f32();
        state.position.z = in.f32();
        state.heading = in.s16() * kPi;
    }
    if (flags & kSteer) state.steer = in.s16() * kPi;
    if (flags & kWheels)
        for (float& w : state.wheels) w = in.s16();
    state.steps = 1;
    state.step = defaultStep;
    if (flags & kStep) {
        state.steps = in.u8();
        state.step = in.s16();
    }
    if (extension & kPair)
        for (float& p : state.pair) p = in.s16();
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
        for (uint32_t& v : seen.breakupValues) v = in.u32();
        seen.breakup = true;
    }
    seen.layers = (extension & kLayers) != 0;
    seen.teleport = (extension & kTeleport) != 0;
    seen.parachute = (extension & kParachute) != 0;
    state.time = previousTime + state.step * float(state.steps);
    events = seen;
    offset = uint32_t(in.at - data);
}

DecodeResult decodeFrame(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state,
                         float defaultStep, FrameEvents& events) {
    const DecodeResult result = checkFrame(data, size, offset);
    if (result == DecodeResult::ok) applyFrame(data, offset, state, defaultStep, events);
    return result;
}

}  // namespace gaGhostStream
