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
// what decodeFrame would report.
DecodeResult checkFrame(const uint8_t* data, uint32_t size, uint32_t offset);
// Decodes a frame that checkFrame passed onto `state` and moves offset past it.
void applyFrame(const uint8_t* data, uint32_t& offset, gaGhostCarState& state, float defaultStep,
                FrameEvents& events);

// Appends little-endian values (the recorder's side). Bytes beyond the capacity are
// counted but not written.
class Writer {
public:
    Writer(uint8_t* data, uint32_t capacity, uint32_t offset) : m_data(data), m_capacity(capacity), m_offset(offset) {}
    void u8(uint8_t v) {
        if (m_offset < m_capacity) m_data[m_offset] = v;
        ++m_offset;
    }
    void s16(int16_t v) {
        const uint16_t raw = uint16_t(v);
        if (m_capacity - m_offset >= 2 && m_offset <= m_capacity) {
            m_data[m_offset] = uint8_t(raw & 0xFF);
            m_data[m_offset + 1] = uint8_t(raw >> 8);
            m_offset += 2;
            return;
        }
        u8(uint8_t(raw & 0xFF));
        u8(uint8_t(raw >> 8));
    }
    void u32(uint32_t v) {
        if (m_capacity - m_offset >= 4 && m_offset <= m_capacity) {
            for (int i = 0; i < 4; ++i) m_data[m_offset + uint32_t(i)] = uint8_t(v >> (8 * i));
            m_offset += 4;
            return;
        }
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void shortValue(float x) { s16(quantise(x)); }
    uint32_t offset() const { return m_offset; }
    // Writes a byte at an earlier position (the flags reserved before the parts).
    void patch(uint32_t at, uint8_t v) {
        if (at < m_capacity) m_data[at] = v;
    }

private:
    uint8_t* m_data;
    uint32_t m_capacity;
    uint32_t m_offset;
};

}  // namespace gaGhostStream
