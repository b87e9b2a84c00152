// The ghost frame stream: one flags byte per frame (and an extension byte), then the
// parts that changed, little-endian. Directions, steering and small deltas travel as
// 16-bit values of x / 2 (x clamped to +-2) scaled by 16383.
#pragma once
#include <cstdint>
#include <vector>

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

// trunc(clamp(x, -2, 2) x 16383).
int16_t quantise(float x);
inline float dequantise(int16_t q) { return float(q) / kShortScale; }

// What a decoded frame carried besides the car state.
struct FrameEvents {
    bool teleport = false;
    bool parachute = false;
    bool breakup = false;
    uint32_t breakupValues[3] = {};
};

enum class DecodeResult { ok, truncated, badLayer };

// Decodes the frame at `offset` of data[0..size) onto `state` (which holds the
// previous frame): deltas add to it, a missing step part gives 1 x defaultStep.
// On ok, offset moves past the frame. A frame that runs past `size` or names a
// layer of 26 or more changes nothing and is reported.
DecodeResult decodeFrame(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state,
                         float defaultStep, FrameEvents& events);

// Appends little-endian values (the recorder's side).
class Writer {
public:
    Writer(uint8_t* data, uint32_t capacity, uint32_t offset) : m_data(data), m_capacity(capacity), m_offset(offset) {}
    void u8(uint8_t v);
    void s16(int16_t v);
    void f32(float v);
    void u32(uint32_t v);
    void shortValue(float x) { s16(quantise(x)); }
    uint32_t offset() const { return m_offset; }
    // Writes a byte at an earlier position (the flags reserved before the parts).
    void patch(uint32_t at, uint8_t v);

private:
    uint8_t* m_data;
    uint32_t m_capacity;
    uint32_t m_offset;
};

}  // namespace gaGhostStream
