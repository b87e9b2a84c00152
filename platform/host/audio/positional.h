// Positional sound maths: where a listener hears an emitter. Left-handed axes: +x to
// the right of the front (+z), +y up. Gives the output matrix, low-pass and reverb
// levels, the Doppler factor, the angle and the distance.
#pragma once
#include <cstdint>

namespace host {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Levels inside the inner angle, outside the outer one, blended between.
struct SoundCone {
    float innerAngle = 0.0f;
    float outerAngle = 0.0f;
    float innerVolume = 1.0f;
    float outerVolume = 1.0f;
    float innerLowPass = 0.0f;
    float outerLowPass = 0.0f;
    float innerReverb = 1.0f;
    float outerReverb = 1.0f;
};

struct CurvePoint {
    float distance = 0.0f;  // 0..1 of the curve distance
    float value = 0.0f;
};

// Piecewise linear over ascending distances; past the last point its value holds.
struct DistanceCurve {
    const CurvePoint* points = nullptr;
    uint32_t count = 0;
    float at(float distance) const;
};

struct SoundListener {
    Vector3 front{0, 0, 1};
    Vector3 top{0, 1, 0};
    Vector3 position;
    Vector3 velocity;
    const SoundCone* cone = nullptr;
};

struct SoundEmitter {
    const SoundCone* cone = nullptr;
    Vector3 front{0, 0, 1};
    Vector3 top{0, 1, 0};
    Vector3 position;
    Vector3 velocity;
    float innerRadius = 0.0f;
    float innerRadiusAngle = 0.0f;
    uint32_t channelCount = 1;
    float channelRadius = 0.0f;
    const DistanceCurve* volumeCurve = nullptr;    // null: 1 / max(1, distance)
    const DistanceCurve* lfeCurve = nullptr;
    const DistanceCurve* lowPassDirectCurve = nullptr;
    const DistanceCurve* lowPassReverbCurve = nullptr;
    const DistanceCurve* reverbCurve = nullptr;
    float curveDistanceScaler = 1.0f;
    float dopplerScaler = 0.0f;
};

constexpr uint32_t kCalculateMatrix = 0x1;
constexpr uint32_t kCalculateLowPassDirect = 0x4;
constexpr uint32_t kCalculateLowPassReverb = 0x8;
constexpr uint32_t kCalculateReverb = 0x10;
constexpr uint32_t kCalculateDoppler = 0x20;

struct SoundDspSettings {
    float* matrix = nullptr;  // [destination × sourceChannels + source]
    uint32_t sourceChannels = 1;
    uint32_t destinationChannels = 2;
    float lowPassDirect = 1.0f;
    float lowPassReverb = 1.0f;
    float reverbLevel = 0.0f;
    float doppler = 1.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float emitterVelocityComponent = 0.0f;
    float listenerVelocityComponent = 0.0f;
};

// The speaker layout and the speed of sound, set once.
struct PositionalContext {
    uint32_t channelMask = 0x3;
    float speedOfSound = 343.5f;
};
// False for a speed of sound that is not positive and finite.
bool initPositional(uint32_t channelMask, float speedOfSound, PositionalContext* out);

// Mono emitters are placed exactly; an emitter of several channels is treated as one
// point (every channel gets the same gains).
void calculatePositional(const PositionalContext& context, const SoundListener& listener,
                         const SoundEmitter& emitter, uint32_t flags, SoundDspSettings& out);

}  // namespace host
