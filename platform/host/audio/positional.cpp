/*
 * Turns a listener and an emitter into mixing settings. calculatePositional builds the listener's
 * frame from front and top, expresses the emitter's offset in it as a distance, a horizontal
 * azimuth and an angle off the front, then fills only the parts of SoundDspSettings that the flags
 * request. Those parts are the panned, distance-scaled matrix, the low-pass and reverb levels from
 * the curves and the listener's cone, and a clamped Doppler factor. The context from
 * initPositional supplies the speaker mask used by panGains and the speed of sound. distance and
 * angle are written on every call.
 */
#include "platform/host/audio/positional.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {
constexpr float kPi = 3.14159265358979f;

Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(const Vector3& a) { return std::sqrt(dot(a, a)); }
Vector3 scale(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Near-zero vectors take the fallback instead of dividing by almost nothing, so a zero front or
// top still gives a usable frame.
Vector3 normalised(const Vector3& a, const Vector3& fallback) {
    float len = length(a);
    return len > 1e-12f ? scale(a, 1.0f / len) : fallback;
}

// Speaker azimuths (radians, 0 ahead, positive to the right) by mask bit; NaN for the
// low-frequency channel, which is not panned.
float speakerAzimuth(uint32_t bit) {
    switch (bit) {
        case 0: return -kPi / 6;         // front left
        case 1: return kPi / 6;          // front right
        case 2: return 0.0f;             // front centre
        case 4: return -3 * kPi / 4;     // back left
        case 5: return 3 * kPi / 4;      // back right
        case 6: return -kPi / 12;        // front left of centre
        case 7: return kPi / 12;         // front right of centre
        case 8: return kPi;              // back centre
        case 9: return -kPi / 2;         // side left
        case 10: return kPi / 2;         // side right
        default: return std::nanf("");
    }
}

// Gains for one direction over the outputs of the mask (constant power between the
// two speakers either side of it).
void panGains(uint32_t mask, uint32_t outputs, float azimuth, float* gains, int32_t* lfeOutput) {
    std::fill(gains, gains + outputs, 0.0f);
    *lfeOutput = -1;
    struct Speaker {
        float azimuth;
        uint32_t output;
    };
    Speaker speakers[32];
    uint32_t count = 0;
    uint32_t output = 0;
    // Outputs are numbered by set bits in order, so the n-th set bit is output n. Bits beyond the
    // output count are dropped, and unpanned bits still take an output.
    for (uint32_t bit = 0; bit < 32 && output < outputs; ++bit) {
        if (!(mask & (1u << bit))) continue;
        float az = speakerAzimuth(bit);
        if (bit == 3) *lfeOutput = static_cast<int32_t>(output);
        if (!std::isnan(az)) speakers[count++] = {az, output};
        ++output;
    }
    if (count == 0) {
        // No known layout: the first two outputs as a stereo pair, else output 0.
        if (outputs >= 2) {
            speakers[0] = {-kPi / 6, 0};
            speakers[1] = {kPi / 6, 1};
            count = 2;
        } else {
            gains[0] = 1.0f;
            return;
        }
    }
    // A single known speaker gets the whole signal whatever the direction.
    if (count == 1) {
        gains[speakers[0].output] = 1.0f;
        return;
    }
    // After sorting, each speaker and the next one bound an arc, with the last speaker wrapping
    // back to the first. The arc containing the direction gets the sound.
    std::sort(speakers, speakers + count, [](const Speaker& a, const Speaker& b) { return a.azimuth < b.azimuth; });
    for (uint32_t i = 0; i < count; ++i) {
        const Speaker& a = speakers[i];
        const Speaker& b = speakers[(i + 1) % count];
        float start = a.azimuth;
        float span = b.azimuth - a.azimuth;
        // The wrap-around arc runs from the largest azimuth past ±π. For example, stereo at ±π/6
        // gives arcs of π/3 in front and 5π/3 behind, so a sound from behind still pans between
        // the front pair.
        if (span <= 0.0f) span += 2 * kPi;
        float offset = azimuth - start;
        while (offset < 0.0f) offset += 2 * kPi;
        while (offset >= 2 * kPi) offset -= 2 * kPi;
        if (offset <= span) {
            // Worked: stereo with azimuth 0 gives offset π/6 over span π/3, so t is 0.5. Both
            // gains are cos(π/4) ≈ 0.707, which is unit total power.
            float t = offset / span;
            gains[a.output] += std::cos(t * kPi / 2);
            gains[b.output] += std::sin(t * kPi / 2);
            return;
        }
    }
}

// The cone's blend for an angle off its front: 0 inside the inner angle, 1 outside
// the outer one.
float coneBlend(const SoundCone& cone, float angle) {
    // The angles are full widths, and angle is measured off the axis, hence the halves. If outer ≤
    // inner, the cone switches straight to the outer levels.
    float inner = cone.innerAngle / 2;
    float outer = cone.outerAngle / 2;
    if (angle <= inner) return 0.0f;
    if (angle >= outer || outer <= inner) return 1.0f;
    return (angle - inner) / (outer - inner);
}
}  // namespace

float DistanceCurve::at(float distance) const {
    // A curve with no points is a flat 1.
    if (!points || count == 0) return 1.0f;
    if (distance <= points[0].distance) return points[0].value;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const CurvePoint& a = points[i];
        const CurvePoint& b = points[i + 1];
        if (distance <= b.distance) {
            float span = b.distance - a.distance;
            // Two points at the same distance form a step, and the later value is used.
            float t = span > 0.0f ? (distance - a.distance) / span : 1.0f;
            return a.value + (b.value - a.value) * t;
        }
    }
    return points[count - 1].value;
}

bool initPositional(uint32_t channelMask, float speedOfSound, PositionalContext* out) {
    if (!out || !std::isfinite(speedOfSound) || speedOfSound <= 0.0f) return false;
    out->channelMask = channelMask;
    out->speedOfSound = speedOfSound;
    return true;
}

void calculatePositional(const PositionalContext& context, const SoundListener& listener,
                         const SoundEmitter& emitter, uint32_t flags, SoundDspSettings& out) {
    // top is made perpendicular to front by removing its projection before the cross product. The
    // defaults (0,0,1) and (0,1,0) give right = (1,0,0).
    Vector3 front = normalised(listener.front, {0, 0, 1});
    Vector3 top = normalised(sub(listener.top, scale(front, dot(listener.top, front))), {0, 1, 0});
    Vector3 right = cross(top, front);
    Vector3 rel = sub(emitter.position, listener.position);
    float distance = length(rel);
    // A non-positive scaler counts as 1. Every curve is read at distance divided by the scaler.
    float scaler = emitter.curveDistanceScaler > 0.0f ? emitter.curveDistanceScaler : 1.0f;
    float normalisedDistance = distance / scaler;

    float localX = dot(rel, right);
    float localZ = dot(rel, front);
    // Only the horizontal components set the azimuth, so elevation does not affect panning. An
    // emitter at the listener's position pans straight ahead.
    float azimuth = (std::fabs(localX) < 1e-12f && std::fabs(localZ) < 1e-12f) ? 0.0f : std::atan2(localX, localZ);
    // This is the full 3D angle off the front and drives the cone. It differs from |azimuth| when
    // the emitter is above or below.
    float angle = distance > 1e-12f ? std::acos(std::clamp(dot(rel, front) / distance, -1.0f, 1.0f)) : 0.0f;

    float coneVolume = 1.0f;
    float coneLowPass = 0.0f;
    float coneReverb = 1.0f;
    if (listener.cone) {
        float t = coneBlend(*listener.cone, angle);
        const SoundCone& c = *listener.cone;
        coneVolume = c.innerVolume + (c.outerVolume - c.innerVolume) * t;
        coneLowPass = c.innerLowPass + (c.outerLowPass - c.innerLowPass) * t;
        coneReverb = c.innerReverb + (c.outerReverb - c.innerReverb) * t;
    }

    out.distance = distance;
    out.angle = angle;

    if (flags & kCalculateMatrix && out.matrix) {
        float volume = emitter.volumeCurve ? emitter.volumeCurve->at(normalisedDistance)
                                           : 1.0f / std::max(1.0f, normalisedDistance);
        volume *= coneVolume;
        // Panning covers at most 32 outputs. Destination channels beyond that get zero gain below.
        uint32_t outputs = std::min<uint32_t>(out.destinationChannels, 32);
        float gains[32];
        int32_t lfe = -1;
        panGains(context.channelMask, outputs, azimuth, gains, &lfe);
        // Worked: with a 5.1 mask, 5 outputs are panned, so even = 1/√5. At half the inner radius,
        // w is 0.5 and each gain lies halfway between its panned value and the even spread.
        if (emitter.innerRadius > 0.0f && distance < emitter.innerRadius) {
            // Inside the inner radius the sound spreads over every panned output.
            uint32_t panned = outputs - (lfe >= 0 ? 1 : 0);
            float even = panned > 0 ? 1.0f / std::sqrt(static_cast<float>(panned)) : 0.0f;
            float w = 1.0f - distance / emitter.innerRadius;
            for (uint32_t o = 0; o < outputs; ++o)
                if (static_cast<int32_t>(o) != lfe) gains[o] = gains[o] * (1.0f - w) + even * w;
        }
        // The LFE output ignores volume and cone: it takes the lfe curve's value, or 0 without a
        // curve.
        if (lfe >= 0) gains[lfe] = emitter.lfeCurve ? emitter.lfeCurve->at(normalisedDistance) : 0.0f;
        uint32_t sources = out.sourceChannels;
        for (uint32_t o = 0; o < out.destinationChannels; ++o)
            for (uint32_t s = 0; s < sources; ++s) {
                float g = o < outputs ? gains[o] : 0.0f;
                if (static_cast<int32_t>(o) != lfe) g *= volume;
                // Every source channel of an output gets the same gain.
                out.matrix[o * sources + s] = g;
            }
    }
    if (flags & kCalculateLowPassDirect) {
        float curve = emitter.lowPassDirectCurve ? emitter.lowPassDirectCurve->at(normalisedDistance) : 1.0f;
        // The cone's low-pass amount scales the curve value by 1 − amount, so an amount of 1 gives
        // 0.
        out.lowPassDirect = curve * (1.0f - coneLowPass);
    }
    if (flags & kCalculateLowPassReverb) {
        float curve = emitter.lowPassReverbCurve ? emitter.lowPassReverbCurve->at(normalisedDistance) : 1.0f;
        out.lowPassReverb = curve * (1.0f - coneLowPass);
    }
    if (flags & kCalculateReverb) {
        float curve = emitter.reverbCurve ? emitter.reverbCurve->at(normalisedDistance) : 1.0f;
        out.reverbLevel = curve * coneReverb;
    }
    if (flags & kCalculateDoppler) {
        out.doppler = 1.0f;
        out.emitterVelocityComponent = 0.0f;
        out.listenerVelocityComponent = 0.0f;
        // The factor stays 1 unless dopplerScaler is positive and the emitter is away from the
        // listener, since at zero distance there is no direction.
        if (emitter.dopplerScaler > 0.0f && distance > 1e-12f) {
            float c = context.speedOfSound;
            Vector3 toListener = scale(rel, -1.0f / distance);
            float limit = c * 0.999f;
            // Components along the emitter-to-listener line are clamped just under the speed of
            // sound, so c − ev stays positive.
            float lv = std::clamp(dot(toListener, listener.velocity) * emitter.dopplerScaler, -limit, limit);
            float ev = std::clamp(dot(toListener, emitter.velocity) * emitter.dopplerScaler, -limit, limit);
            out.listenerVelocityComponent = lv;
            out.emitterVelocityComponent = ev;
            // Worked: with c = 343.5, an emitter closing at 34.35 and a still listener, the factor
            // is 343.5 / 309.15 ≈ 1.111.
            out.doppler = (c - lv) / (c - ev);
            // Non-finite velocities would make the factor NaN; it falls back to 1.
            if (!std::isfinite(out.doppler)) out.doppler = 1.0f;
        }
    }
}

}  // namespace host
