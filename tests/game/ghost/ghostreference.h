// The ghost recorder and player written the plain way: a bounds check per byte, a
// whole-state copy per decoded frame and a fresh interpolated state per played
// frame. The tests hold the game's recorder and player to this form bit for bit.
#pragma once
#include <cmath>
#include <cstring>
#include <vector>

#include "game/ghost/ghost.h"
#include "game/ghost/ghoststream.h"

namespace ghostReference {

// Heading and steer are stored divided by this value, so a quantised angle covers plus or minus
// twice this value.
constexpr float kPi = 3.14159265358979f;

inline int16_t quantise(float x) {
    if (std::isnan(x)) return 0;
    const float c = x < -2.0f ? -2.0f : (x > 2.0f ? 2.0f : x);
    return static_cast<int16_t>(std::trunc(c * 16383.0f));
}
// This is the inverse scale with no clamp, so the one code quantise never writes, -32768, still
// decodes to a little under -2.
inline float dequantise(int16_t q) { return float(q) / 16383.0f; }

// At t = 1 the result is a + (b - a), which can differ from b in the last bit. The tests compare
// bits, so this exact formula is the rule.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline elVec3 lerp3(const elVec3& a, const elVec3& b, float t) {
    return elVec3(lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t));
}
// A zero, NaN or infinite length returns the fallback unchanged. The negated comparison catches
// NaN as well as zero.
inline elVec3 normalised(const elVec3& v, const elVec3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length)) return fallback;
    return elVec3(v.x / length, v.y / length, v.z / length);
}
inline elVec3 cross(const elVec3& a, const elVec3& b) {
    return elVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Rows 1 and 2 fall back to themselves, so an unusable row stays as it was. Row 0 is always
// rebuilt as their cross product, falling back to the z axis when the two rows are parallel or not
// finite.
inline void rebuildRows(gaGhostCarState& s) {
    s.rows[1] = normalised(s.rows[1], s.rows[1]);
    s.rows[2] = normalised(s.rows[2], s.rows[2]);
    s.rows[0] = normalised(cross(s.rows[1], s.rows[2]), elVec3(0.0f, 0.0f, 1.0f));
}

// Each row is renormalised after the blend, falling back to the raw blend. Flags come from the
// nearer frame, with t = 0.5 already choosing b.
inline gaGhostCarState interpolate(const gaGhostCarState& a, const gaGhostCarState& b, float t) {
    gaGhostCarState out;
    for (int i = 0; i < 3; ++i) out.rows[i] = normalised(lerp3(a.rows[i], b.rows[i], t), lerp3(a.rows[i], b.rows[i], t));
    out.position = lerp3(a.position, b.position, t);
    out.steer = lerp(a.steer, b.steer, t);
    for (int i = 0; i < 4; ++i) out.wheels[i] = lerp(a.wheels[i], b.wheels[i], t);
    out.heading = lerp(a.heading, b.heading, t);
    for (int i = 0; i < 2; ++i) out.pair[i] = lerp(a.pair[i], b.pair[i], t);
    out.step = lerp(a.step, b.step, t);
    out.time = lerp(a.time, b.time, t);
    const gaGhostCarState& nearer = t >= 0.5f ? b : a;
    out.driving = nearer.driving;
    out.reversing = nearer.reversing;
    out.throttleOn = nearer.throttleOn;
    out.belowReference = nearer.belowReference;
    // A layer blends only when both frames have it running. If either weight is negative, weight
    // and time are copied from the nearer frame. For example, a at -1 and b at 0.6 with t = 0.3
    // gives -1, and with t = 0.7 gives 0.6. A weight of -0 counts as running.
    for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) {
        if (a.layerWeight[i] < 0.0f || b.layerWeight[i] < 0.0f) {
            out.layerWeight[i] = nearer.layerWeight[i];
            out.layerTime[i] = nearer.layerTime[i];
        } else {
            out.layerWeight[i] = lerp(a.layerWeight[i], b.layerWeight[i], t);
            out.layerTime[i] = lerp(a.layerTime[i], b.layerTime[i], t);
        }
    }
    // An interpolated state never carries a step count of its own.
    out.steps = 0;
    return out;
}

// Reads little-endian values from a byte span. Each read checks the remaining length first and
// leaves the cursor unmoved when it fails.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size, uint32_t offset) : m_data(data), m_size(size), m_offset(offset) {}
    bool u8(uint8_t& v) {
        if (!has(1)) return false;
        v = m_data[m_offset++];
        return true;
    }
    // Two bytes, low byte first, are read as a signed short and scaled back with dequantise.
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
    // The four bytes are the float's raw bits, so NaN, infinities, -0 and subnormals come back
    // unchanged.
    bool f32(float& v) {
        uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
    // Reads stop at the first short component, and the earlier components may already have been
    // written.
    bool vec(elVec3& v) { return s16(v.x) && s16(v.y) && s16(v.z); }
    uint32_t offset() const { return m_offset; }

private:
    // The offset is tested before the subtraction, so an offset past the end cannot wrap around
    // into a huge remaining count.
    bool has(uint32_t n) const { return m_offset <= m_size && m_size - m_offset >= n; }
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_offset;
};

// These are the one-off events that a single decoded frame carries. They are separate from the
// state, which is kept across frames.
struct Events {
    bool teleport = false, parachute = false, breakup = false;
    uint32_t breakupValues[3] = {};
};

// 0 ok, 1 truncated, 2 a layer of 26 or more; the state is untouched unless ok.
inline int decode(const uint8_t* data, uint32_t size, uint32_t& offset, gaGhostCarState& state, float defaultStep,
                  Events& events) {
    using namespace gaGhostStream;
    // Every part is read into the copy next and the events into seen. Both are committed only on
    // success, so a failed frame leaves the caller's state, events and offset as they were.
    Reader in(data, size, offset);
    gaGhostCarState next = state;
    Events seen;
    uint8_t flags = 0, extension = 0;
    if (!in.u8(flags)) return 1;
    // An extension byte is present only when the flags say so. Otherwise every extension part
    // counts as absent.
    if ((flags & kExtension) && !in.u8(extension)) return 1;
    if (flags & kRow1) {
        elVec3 d;
        if (!in.vec(d)) return 1;
        next.rows[1] = elVec3(next.rows[1].x + d.x, next.rows[1].y + d.y, next.rows[1].z + d.z);
    }
    if (flags & kRow2) {
        elVec3 d;
        if (!in.vec(d)) return 1;
        next.rows[2] = elVec3(next.rows[2].x + d.x, next.rows[2].y + d.y, next.rows[2].z + d.z);
    }
    // Position and heading arrive either as short deltas or as absolute floats. When both bits are
    // set, the delta form wins.
    if (flags & kPositionDelta) {
        elVec3 d;
        float heading = 0.0f;
        if (!in.vec(d) || !in.s16(heading)) return 1;
        next.position = elVec3(next.position.x + d.x, next.position.y + d.y, next.position.z + d.z);
        next.heading = heading * kPi;
    } else if (flags & kPositionAbsolute) {
        float heading = 0.0f;
        if (!in.f32(next.position.x) || !in.f32(next.position.y) || !in.f32(next.position.z) || !in.s16(heading))
            return 1;
        next.heading = heading * kPi;
    }
    if (flags & kSteer) {
        float steer = 0.0f;
        if (!in.s16(steer)) return 1;
        next.steer = steer * kPi;
    }
    if (flags & kWheels)
        for (float& w : next.wheels)
            if (!in.s16(w)) return 1;
    // With no step part, a frame advances one default step. A step part gives a byte count
    // followed by a short step length.
    next.steps = 1;
    next.step = defaultStep;
    if (flags & kStep) {
        uint8_t steps = 0;
        if (!in.u8(steps) || !in.s16(next.step)) return 1;
        next.steps = steps;
    }
    if (extension & kPair)
        for (float& p : next.pair)
            if (!in.s16(p)) return 1;
    if (extension & kCarFlags) {
        uint8_t carFlags = 0;
        if (!in.u8(carFlags)) return 1;
        next.driving = carFlags & 1;
        next.reversing = (carFlags >> 1) & 1;
        next.throttleOn = (carFlags >> 2) & 1;
        next.belowReference = (carFlags >> 3) & 1;
    }
    // A layers part first marks every layer stopped (-1), then restores only the listed ones. Any
    // layer it does not list ends up stopped.
    if (extension & kLayers) {
        uint8_t count = 0;
        if (!in.u8(count)) return 1;
        for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) next.layerTime[i] = next.layerWeight[i] = -1.0f;
        for (uint8_t i = 0; i < count; ++i) {
            uint8_t layer = 0;
            float weight = 0.0f, time = 0.0f;
            if (!in.u8(layer) || !in.s16(weight) || !in.f32(time)) return 1;
            // This range check runs after the whole entry is read, so a cut-off entry reports 1
            // even when its index is bad.
            if (layer >= gaGhostCarState::kLayers) return 2;
            next.layerWeight[layer] = weight;
            next.layerTime[layer] = time;
        }
    }
    if (extension & kBreakup) {
        for (uint32_t& v : seen.breakupValues)
            if (!in.u32(v)) return 1;
        seen.breakup = true;
    }
    seen.teleport = (extension & kTeleport) != 0;
    seen.parachute = (extension & kParachute) != 0;
    // The new time is the old time plus the step times the count. For example, with 1/60 and a
    // count of 2 the time advances by 2/60, and a count of 0 leaves it unchanged.
    next.time = state.time + next.step * float(next.steps);
    state = next;
    events = seen;
    offset = in.offset();
    return 0;
}

// Packs four flags into bits 0 to 3. Any nonzero byte sets its bit, so 1 and 3 give the same
// packed value.
inline uint8_t carFlags(const gaGhostCarState& s) {
    return uint8_t((s.driving ? 1 : 0) | (s.reversing ? 2 : 0) | (s.throttleOn ? 4 : 0) | (s.belowReference ? 8 : 0));
}

// The fields of a ghost that recording and playback touch.
struct Ghost {
    // The write cursor offset doubles as the read cursor during playback. dataSize marks where the
    // recorded bytes end.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(gaGhost::kCapacity, 0);
    uint32_t offset = 0, dataSize = 0;
    float elapsed = 0.0f, playTime = 0.0f, frameStep = 1.0f / 60.0f;
    float timeScale = 1.0f, rampTime = 1.0f, rampTarget = 1.0f;
    uint8_t recordDetail = 1, firstFrame = 1, finished = 0, teleport = 0;
    uint8_t vehicleStateSent = 0, parachuteOpened = 0, parachuteReleased = 0;
    int32_t vehicleFlag = 0;
    uint32_t vehicleState[3] = {};
    // During recording frameA is the last state written. During playback frameA and frameB are the
    // decoded frames on either side of playTime, and frameC is the state shown.
    gaGhostCarState frameA, frameB, frameC;

    // A byte past the buffer end is not stored, but the offset still advances.
    void u8(uint8_t v) {
        if (offset < buffer.size()) buffer[offset] = v;
        ++offset;
    }
    void s16(float x) {
        const uint16_t raw = uint16_t(quantise(x));
        u8(uint8_t(raw & 0xFF));
        u8(uint8_t(raw >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    }
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }

    // When too little room is left, this returns false before touching any state, elapsed
    // included. Each part is compared with frameA and written in the order decode reads it.
    bool record(const gaGhostSample& sample, float frameTime, int32_t stepMultiplier) {
        using namespace gaGhostStream;
        if (offset + gaGhost::kReserve >= buffer.size()) return false;
        elapsed += frameTime;
        const gaGhostCarState& now = sample.state;
        auto change = [](const elVec3& a, const elVec3& b) {
            const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
            return x * x + y * y + z * z;
        };
        uint8_t flags = 0, extension = 0;
        // The threshold is on the squared change, so a row or position must move about 0.001 to be
        // written.
        if (change(now.rows[1], frameA.rows[1]) > 1e-6f) flags |= kRow1;
        if (change(now.rows[2], frameA.rows[2]) > 1e-6f) flags |= kRow2;
        const elVec3 move(now.position.x - frameA.position.x, now.position.y - frameA.position.y,
                          now.position.z - frameA.position.z);
        if (change(now.position, frameA.position) > 1e-6f) {
            // A move is written as a delta only while each axis stays inside the ±2 that quantise
            // keeps. A 2.5 m jump is therefore written as an absolute position.
            const bool small = std::fabs(move.x) < 2.0f && std::fabs(move.y) < 2.0f && std::fabs(move.z) < 2.0f;
            flags |= small ? kPositionDelta : kPositionAbsolute;
        }
        if (stepMultiplier > 1 || frameStep != frameTime) flags |= kStep;
        if (recordDetail) {
            if (std::fabs(now.steer - frameA.steer) > 0.001f) flags |= kSteer;
            for (int i = 0; i < 4; ++i)
                if (std::fabs(now.wheels[i] - frameA.wheels[i]) > 0.001f) flags |= kWheels;
            if (std::fabs(now.pair[0] - frameA.pair[0]) > 0.001f || std::fabs(now.pair[1] - frameA.pair[1]) > 0.001f)
                extension |= kPair;
            if (carFlags(now) != carFlags(frameA)) extension |= kCarFlags;
        }
        // Any change of the vehicle flag, including a change back to 0, is sent as a teleport.
        if (sample.vehicleFlag != vehicleFlag) {
            vehicleFlag = sample.vehicleFlag;
            extension |= kTeleport;
        }
        // Opening and release share one bit. The player tells them apart by order, treating the
        // first as opening and the second as release.
        if (sample.parachuteOpen && !parachuteOpened) {
            parachuteOpened = 1;
            extension |= kParachute;
        } else if (sample.parachuteReleased && parachuteOpened && !parachuteReleased) {
            parachuteReleased = 1;
            extension |= kParachute;
        }
        uint8_t changed[gaGhostCarState::kLayers];
        uint8_t count = 0;
        if (sample.layersActive) {
            for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i) {
                // Only running layers are compared. A NaN time never equals itself, so such a
                // layer is sent again on every frame.
                if (now.layerWeight[i] < 0.0f) continue;
                if (now.layerWeight[i] != frameA.layerWeight[i] || now.layerTime[i] != frameA.layerTime[i])
                    changed[count++] = uint8_t(i);
            }
            if (count) extension |= kLayers;
            // Breakup values are sent once, and only on a frame whose layers are active.
            if (sample.brokenUp && !vehicleStateSent) {
                vehicleStateSent = 1;
                extension |= kBreakup;
                for (int i = 0; i < 3; ++i) vehicleState[i] = sample.breakup[i];
            }
        }
        if (extension) flags |= kExtension;
        u8(flags);
        if (extension) u8(extension);
        if (flags & kRow1) {
            s16(now.rows[1].x - frameA.rows[1].x);
            s16(now.rows[1].y - frameA.rows[1].y);
            s16(now.rows[1].z - frameA.rows[1].z);
        }
        if (flags & kRow2) {
            s16(now.rows[2].x - frameA.rows[2].x);
            s16(now.rows[2].y - frameA.rows[2].y);
            s16(now.rows[2].z - frameA.rows[2].z);
        }
        if (flags & kPositionDelta) {
            s16(move.x);
            s16(move.y);
            s16(move.z);
            s16(now.heading / kPi);
        } else if (flags & kPositionAbsolute) {
            f32(now.position.x);
            f32(now.position.y);
            f32(now.position.z);
            s16(now.heading / kPi);
        }
        if (flags & kSteer) s16(now.steer / kPi);
        if (flags & kWheels)
            for (float w : now.wheels) s16(w);
        if (flags & kStep) {
            // The count is clamped to one byte, so 300 is written as 255 and a negative count as
            // 0.
            u8(uint8_t(stepMultiplier < 0 ? 0 : (stepMultiplier > 255 ? 255 : stepMultiplier)));
            s16(frameTime);
        }
        if (extension & kPair) {
            s16(now.pair[0]);
            s16(now.pair[1]);
        }
        if (extension & kCarFlags) u8(carFlags(now));
        if (extension & kLayers) {
            u8(count);
            for (uint8_t i = 0; i < count; ++i) {
                u8(changed[i]);
                s16(now.layerWeight[changed[i]]);
                f32(now.layerTime[changed[i]]);
            }
        }
        if (extension & kBreakup)
            for (uint32_t v : vehicleState) u32(v);
        frameA = now;
        // Stopped layers are kept as -1 whatever their weight. A layer that restarts therefore
        // differs from the stored -1 and is written again.
        for (int32_t i = 0; i < gaGhostCarState::kLayers; ++i)
            if (now.layerWeight[i] < 0.0f) frameA.layerTime[i] = frameA.layerWeight[i] = -1.0f;
        dataSize = offset;
        return true;
    }

    // Back to the start for playback of what was recorded.
    void startPlayback() {
        offset = 0;
        elapsed = playTime = 0.0f;
        firstFrame = 1;
        finished = teleport = vehicleStateSent = parachuteOpened = parachuteReleased = 0;
        frameA.clear();
        frameB.clear();
        frameC.clear();
        vehicleFlag = 0;
        for (uint32_t& v : vehicleState) v = 0;
    }

    void play(float frameTime) {
        // Speed moves from 1 toward rampTarget over rampTime of played time. For example, with
        // rampTime 2, target 1.5 and playTime 1, the ramp is 0.5 and the speed 1.25. With no ramp
        // time the target applies at once.
        const float ramp = rampTime > 0.0f ? std::fmin(playTime / rampTime, 1.0f) : 1.0f;
        const float speed = (rampTarget - 1.0f) * ramp + 1.0f;
        playTime += speed * timeScale * frameTime;
        int32_t decoded = 0;
        // Frames are decoded until frameB lies ahead of playTime. Running out of data or a failed
        // decode ends playback.
        while (!finished && playTime > frameB.time) {
            if (offset >= dataSize) {
                finished = 1;
                break;
            }
            gaGhostCarState next = frameB;
            Events events;
            if (decode(buffer.data(), dataSize, offset, next, frameStep, events) != 0) {
                finished = 1;
                break;
            }
            // A frame whose time does not move forward, such as one with a step count of 0, is
            // pushed one default step past frameB.
            if (!(next.time > frameB.time)) next.time = frameB.time + frameStep;
            frameA = frameB;
            frameB = next;
            ++decoded;
            if (events.breakup) {
                vehicleStateSent = 1;
                for (int i = 0; i < 3; ++i) vehicleState[i] = events.breakupValues[i];
            }
            // The teleport stays set until the caller clears it.
            if (events.teleport) teleport = 1;
            if (events.parachute) {
                if (!parachuteOpened)
                    parachuteOpened = 1;
                else
                    parachuteReleased = 1;
            }
        }
        elapsed += frameTime;
        // When the first call decodes exactly one frame, that frame is shown as it is. When it
        // decodes several, they are interpolated as usual.
        if (firstFrame && decoded == 1) {
            frameA = frameB;
            frameC = frameB;
            firstFrame = 0;
        } else if (!firstFrame || decoded > 0) {
            firstFrame = 0;
            if (frameA.time <= playTime) {
                const float span = frameB.time - frameA.time;
                // The blend fraction is capped at 1, and a zero span shows frameB.
                const float t = span > 0.0f ? std::fmin((playTime - frameA.time) / span, 1.0f) : 1.0f;
                frameC = interpolate(frameA, frameB, t);
            }
        }
        // The rows are rebuilt on every call, including calls where frameC was not reinterpolated.
        rebuildRows(frameC);
    }
};

}  // namespace ghostReference
