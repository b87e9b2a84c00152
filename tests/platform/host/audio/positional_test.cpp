/*
 * Checks the positional calculation for a mono emitter heard by a default listener. It covers the
 * gains from the emitter's side and its distance along a linear volume curve, the doppler factor
 * from velocity along the line to the listener, and how a listener cone changes the 5.1 matrix,
 * reverb and low-pass. hear builds a fresh stereo context and emitter and returns the two-output
 * matrix together with its settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/audio/positional.h"

using namespace host;

namespace {

// Volume 1 at distance 0 falls linearly to 0 at 1. With distance scaler 10, an emitter 5 away gets
// 0.5 and any emitter 10 or more away gets 0.
const CurvePoint kLinear[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
const DistanceCurve kVolumeCurve{kLinear, 2};

struct Result {
    float matrix[2] = {};
    SoundDspSettings dsp;
};

Result hear(Vector3 emitterAt, Vector3 emitterVelocity = {}, float scaler = 10.0f) {
    PositionalContext context;
    EXPECT_TRUE(initPositional(0x3, 343.5f, &context));
    SoundListener listener;
    SoundEmitter emitter;
    emitter.position = emitterAt;
    emitter.velocity = emitterVelocity;
    emitter.volumeCurve = &kVolumeCurve;
    emitter.curveDistanceScaler = scaler;
    emitter.dopplerScaler = 1.0f;
    Result r;
    r.dsp.matrix = r.matrix;
    r.dsp.sourceChannels = 1;
    r.dsp.destinationChannels = 2;
    calculatePositional(context, listener, emitter, kCalculateMatrix | kCalculateDoppler | kCalculateReverb, r.dsp);
    return r;
}

// The overall gain is the length of the left and right gains, so panning between them keeps the
// curve's level.
float loudness(const Result& r) { return std::sqrt(r.matrix[0] * r.matrix[0] + r.matrix[1] * r.matrix[1]); }

TEST(Positional, SidesAndDistanceAlongTheCurve) {
    Result right = hear({5, 0, 0});
    Result ahead = hear({0, 0, 5});
    Result left = hear({-5, 0, 0});
    EXPECT_GT(right.matrix[1], right.matrix[0] * 2);
    EXPECT_NEAR(ahead.matrix[0], ahead.matrix[1], 1e-6);
    EXPECT_GT(left.matrix[0], left.matrix[1] * 2);
    EXPECT_NEAR(right.dsp.angle, M_PI / 2, 1e-5);
    EXPECT_NEAR(ahead.dsp.distance, 5.0f, 1e-5);

    struct Case {
        float distance;
        float level;
    } cases[] = {{0.0f, 1.0f}, {5.0f, 0.5f}, {10.0f, 0.0f}, {20.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(loudness(hear({0, 0, c.distance})), c.level, 1e-5) << c.distance;
}

TEST(Positional, DopplerOfAnApproachingEmitter) {
    Result approaching = hear({0, 0, 50}, {0, 0, -34.35f});
    // 34.35 is a tenth of the speed of sound, 343.5. Approaching gives 1/(1 - 0.1), leaving gives
    // 1/(1 + 0.1), and sideways motion gives 1.
    EXPECT_NEAR(approaching.dsp.doppler, 1.0f / 0.9f, 1e-5);
    Result leaving = hear({0, 0, 50}, {0, 0, 34.35f});
    EXPECT_NEAR(leaving.dsp.doppler, 1.0f / 1.1f, 1e-5);
    Result sideways = hear({0, 0, 50}, {34.35f, 0, 0});
    EXPECT_NEAR(sideways.dsp.doppler, 1.0f, 1e-6);
}

TEST(Positional, ListenerConeAndSurroundLayout) {
    PositionalContext context;
    ASSERT_TRUE(initPositional(0x3F, 343.5f, &context));
    ASSERT_FALSE(initPositional(0x3, NAN, &context));
    SoundCone cone{5 * 3.14159265f / 6, 11 * 3.14159265f / 6, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
    SoundListener listener;
    listener.cone = &cone;
    SoundEmitter emitter;
    emitter.volumeCurve = &kVolumeCurve;
    emitter.curveDistanceScaler = 100.0f;
    float matrix[6];
    SoundDspSettings dsp;
    dsp.matrix = matrix;
    dsp.destinationChannels = 6;
    emitter.position = {0, 0, -10};  // behind: outside the outer angle
    calculatePositional(context, listener, emitter, kCalculateMatrix | kCalculateReverb | kCalculateLowPassDirect, dsp);
    EXPECT_EQ(matrix[0], 0.0f);  // front left
    EXPECT_EQ(matrix[2], 0.0f);  // centre
    EXPECT_EQ(matrix[3], 0.0f);  // low-frequency channel, no curve
    // Distance 10 with scaler 100 sits at 0.1 along the curve, giving volume 0.9; outside the cone
    // this is scaled by its outer value 0.75 and lands on the back pair.
    EXPECT_NEAR(matrix[4] * matrix[4] + matrix[5] * matrix[5], std::pow(0.9f * 0.75f, 2), 1e-5);
    EXPECT_NEAR(dsp.reverbLevel, 1.0f, 1e-6);
    EXPECT_NEAR(dsp.lowPassDirect, 0.75f, 1e-6);
    emitter.position = {0, 0, 10};  // ahead: inner values
    calculatePositional(context, listener, emitter, kCalculateMatrix | kCalculateReverb, dsp);
    EXPECT_NEAR(matrix[2], 0.9f, 1e-5);
    EXPECT_NEAR(dsp.reverbLevel, 0.708f, 1e-6);
}

}  // namespace
