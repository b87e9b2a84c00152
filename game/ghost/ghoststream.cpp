#include "game/ghost/ghoststream.h"

#include <cmath>
#include <cstring>

namespace gaGhostStream {

namespace {

constexpr float kPi = 3.14159265358979f;

// Bounds-checked little-endian reads over data[0..size).
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size, uint32_t offset) : m_data(data), m_size(size), m_offset(offset) {}
    bool u8(uint8_t& v) {
        if (!has(1)) return false;
        v = m_data[m_offset++];
        return true;
    }
    bool s16(float& v) {
        if (!has(2)) return false;
        const uint16_t raw = uint16_t(m_data[m_offset] | (uint16_t(m_data[m_offset + 1]) << 8));
        m_offset += 2;
        v = dequantise(int16_t(raw));
        return true;
    }
    bool u32(uint32_t& v) {
        if (!has(4)) return false;
        v = uint32_t(m_data[m_offset]) | (uint32_t(m_data[m_offset + 1]) << 8) |
            (uint32_t(m_data[m_offset + 2]) << 16) | (uint32_t(m_data[m_offset + 3]) << 24);
        m_offset += 4;
        return true;
    }
    bool f32(float& v) {
        uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    bool vec(elVec3& v) { return s16(v.x) && s16(v.y) && s16(v.z); }
    uint32_t offset() const { return m_offset; }

private:
    bool has(uint32_t n) const { return m_offset <= m_size && m_size - m_offset >= n; }
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_offset;
};

}  // namespace

int16_t quantise(float x) {
    if (std::isnan(x)) return 0;
    const float c = x < -2.0f ? -2.0f : (x > 2.0f ? 2.0f : x);
    return static_cast<int16_t>(std::trunc(c * kShortScale));
}

DecodeResult decodeFrame(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state,
                         float defaultStep, FrameEvents& events) {
    Reader in(data, size, offset);
    gaGhostCarState next = state;
    FrameEvents seen;
    uint8_t flags = 0, extension = 0;
    if (!in.u8(flags)) return DecodeResult::truncated;
    if ((flags & kExtension) && !in.u8(extension)) return DecodeResult::truncated;
    if (flags & kRow1) {
        elVec3 d;
        if (!in.vec(d)) return DecodeResult::truncated;
        next.rows[1] = elVec3(next.rows[1].x + d.x, next.rows[1].y + d.y, next.rows[1].z + d.z);
    }
    if (flags & kRow2) {
        elVec3 d;
        if (!in.vec(d)) return DecodeResult::truncated;
        next.rows[2] = elVec3(next.rows[2].x + d.x, next.rows[2].y + d.y, next.rows[2].z + d.z);
    }
    if (flags & kPositionDelta) {
        elVec3 d;
        float heading = 0.0f;
        if (!in.vec(d) || !in.s16(heading)) return DecodeResult::truncated;
        next.position = elVec3(next.position.x + d.x, next.position.y + d.y, next.position.z + d.z);
        next.heading = heading * kPi;
    } else if (flags & kPositionAbsolute) {
        float heading = 0.0f;
        if (!in.f32(next.position.x) || !in.f32(next.position.y) || !in.f32(next.position.z) || !in.s16(heading))
            return DecodeResult::truncated;
        next.heading = heading * kPi;
    }
    if (flags & kSteer) {
        float steer = 0.0f;
        if (!in.s16(steer)) return DecodeResult::truncated;
        next.steer = steer * kPi;
    }
    if (flags & kWheels)
        for (float& w : next.wheels)
            if (!in.s16(w)) return DecodeResult::truncated;
    next.steps = 1;
    next.step = defaultStep;
    if (flags & kStep) {
        uint8_t steps = 0;
        if (!in.u8(steps) || !in.s16(next.step)) return DecodeResult::truncated;
        next.steps = steps;
    }
    if (extension & kPair)
        for (float& p : next.pair)
            if (!in.s16(p)) return DecodeResult::truncated;
    if (extension & kCarFlags) {
        uint8_t carFlags = 0;
        if (!in.u8(carFlags)) return DecodeResult::truncated;
        next.driving = carFlags & 1;
        next.reversing = (carFlags >> 1) & 1;
        next.throttleOn = (carFlags >> 2) & 1;
        next.belowReference = (carFlags >> 3) & 1;
    }
    if (extension & kLayers) {
        uint8_t count = 0;
        if (!in.u8(count)) return DecodeResult::truncated;
        for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) next.layerTime[i] = next.layerWeight[i] = -1.0f;
        for (uint8_t i = 0; i < count; ++i) {
            uint8_t layer = 0;
            float weight = 0.0f, time = 0.0f;
            if (!in.u8(layer) || !in.s16(weight) || !in.f32(time)) return DecodeResult::truncated;
            if (layer >= gaGhostCarState::kLayers) return DecodeResult::badLayer;
            next.layerWeight[layer] = weight;
            next.layerTime[layer] = time;
        }
    }
    if (extension & kBreakup) {
        for (uint32_t& v : seen.breakupValues)
            if (!in.u32(v)) return DecodeResult::truncated;
        seen.breakup = true;
    }
    seen.teleport = (extension & kTeleport) != 0;
    seen.parachute = (extension & kParachute) != 0;
    next.time = state.time + next.step * float(next.steps);
    state = next;
    events = seen;
    offset = in.offset();
    return DecodeResult::ok;
}

void Writer::u8(uint8_t v) {
    if (m_offset < m_capacity) m_data[m_offset] = v;
    ++m_offset;
}

void Writer::s16(int16_t v) {
    const uint16_t raw = uint16_t(v);
    u8(uint8_t(raw & 0xFF));
    u8(uint8_t(raw >> 8));
}

void Writer::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
}

void Writer::f32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void Writer::patch(uint32_t at, uint8_t v) {
    if (at < m_capacity) m_data[at] = v;
}

}  // namespace gaGhostStream
