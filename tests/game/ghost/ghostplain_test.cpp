// The game's ghost recorder and player against the same steps written the plain way
// (ghostreference.h): the same bytes for a varied drive, the same decoded and shown
// states bit for bit at every played frame and speed, the same end on damaged or
// random streams, and the short values' conversions over their whole range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/ghost/ghost.h"
#include "game/ghost/ghoststream.h"
#include "ghostreference.h"

namespace {

constexpr float kPlainStep = 1.0f / 60.0f;

// The state has no padding, so whole-record comparison compares every field's bits.
static_assert(sizeof(gaGhostCarState) == sizeof(float) * (9 + 3 + 1 + 4 + 1 + 2 + 2 + 2 * 26) + 4 + 4,
              "gaGhostCarState has padding");

bool sameBits(const gaGhostCarState& a, const gaGhostCarState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A drive that uses every part of a frame: straights and bends, suspension, jumps of
// several metres (absolute positions), longer steps, damage values, flag changes,
// driver layers starting, moving and stopping, a teleport, the parachute, a breakup,
// and a not-a-number steering value once.
gaGhostSample variedFrame(int f) {
    gaGhostSample s;
    const float t = float(f) * kPlainStep;
    const bool bend = (f / 90) % 3 == 2;
    const float heading = 0.3f * std::floor(float(f) / 270.0f) + (bend ? 0.004f * float(f % 90) : 0.0f);
    s.state.rows[1] = elVec3(0.02f * std::sin(t), 1.0f, 0.0f);
    s.state.rows[2] = elVec3(std::sin(heading), 0.0f, std::cos(heading));
    s.state.rows[0] = elVec3(std::cos(heading), 0.0f, -std::sin(heading));
    const float jump = float(f / 400) * 2.5f;
    s.state.position = elVec3(jump + 0.4f * t, 0.5f + (f % 200 == 0 ? 3.0f : 0.0f), 20.0f * t);
    s.state.heading = heading;
    s.state.steer = bend ? 0.3f : (f == 2990 ? NAN : 0.0f);
    for (int w = 0; w < 4; ++w) s.state.wheels[w] = bend ? 0.05f + 0.02f * std::sin(t * 9.0f + float(w)) : 0.05f;
    s.state.pair[0] = float(f / 500) * 0.1f;
    s.state.pair[1] = f > 1500 ? 0.25f : 0.0f;
    s.state.driving = (f / 60) % 2;
    s.state.reversing = f > 2000 && f < 2100;
    s.state.throttleOn = (f / 45) % 3 != 0;
    s.state.belowReference = f % 333 < 3;
    s.layersActive = f % 1000 < 900;
    s.state.layerWeight[1] = 1.0f;
    s.state.layerTime[1] = 50.0f;
    s.state.layerWeight[2] = bend ? 0.4f + 0.001f * float(f % 90) : 0.4f;
    s.state.layerTime[2] = bend ? 38.0f : 50.0f;
    s.state.layerWeight[7] = (f / 120) % 2 ? 0.8f : -0.5f;  // starts and stops
    s.state.layerTime[7] = t;
    s.vehicleFlag = f > 2400 ? 3 : 0;
    s.parachuteOpen = f > 2500;
    s.parachuteReleased = f > 2700;
    s.brokenUp = f > 2800;
    s.breakup[0] = 11;
    s.breakup[1] = 0x40490FDBu;
    s.breakup[2] = 7;
    return s;
}

float frameTimeAt(int f) { return f % 250 == 0 ? 2.0f * kPlainStep : kPlainStep; }
int32_t stepsAt(int f) { return f % 400 == 0 ? 2 : 1; }

struct Recorded {
    gaGhost ghost;
    ghostReference::Ghost plain;
};

void recordBoth(Recorded& r, int frames) {
    r.ghost.start(0, 1, kPlainStep);
    r.plain.frameStep = r.ghost.frameStep;
    for (int f = 0; f < frames; ++f) {
        const gaGhostSample s = variedFrame(f);
        ASSERT_EQ(r.ghost.recordFrame(s, frameTimeAt(f), stepsAt(f)), r.plain.record(s, frameTimeAt(f), stepsAt(f)))
            << f;
    }
}

void expectSamePlayback(gaGhost& ghost, ghostReference::Ghost& plain, float scale, float rampTime, float rampTarget,
                        int maxFrames, const char* label) {
    ghost.start(1, 1, ghost.frameStep);
    plain.startPlayback();
    ghost.timeScale = plain.timeScale = scale;
    ghost.rampTime = plain.rampTime = rampTime;
    ghost.rampTarget = plain.rampTarget = rampTarget;
    for (int f = 0; f < maxFrames; ++f) {
        ghost.playFrame(frameTimeAt(f));
        plain.play(frameTimeAt(f));
        ASSERT_TRUE(sameBits(ghost.frameA, plain.frameA)) << label << " frame " << f;
        ASSERT_TRUE(sameBits(ghost.frameB, plain.frameB)) << label << " frame " << f;
        ASSERT_TRUE(sameBits(ghost.frameC, plain.frameC)) << label << " frame " << f;
        ASSERT_EQ(ghost.offset, plain.offset) << label << " frame " << f;
        ASSERT_EQ(ghost.finished, plain.finished) << label << " frame " << f;
        ASSERT_EQ(ghost.teleport, plain.teleport) << label << " frame " << f;
        ASSERT_EQ(ghost.parachuteOpened, plain.parachuteOpened) << label << " frame " << f;
        ASSERT_EQ(ghost.parachuteReleased, plain.parachuteReleased) << label << " frame " << f;
        ASSERT_EQ(ghost.vehicleStateSent, plain.vehicleStateSent) << label << " frame " << f;
        ASSERT_EQ(0, std::memcmp(ghost.vehicleState, plain.vehicleState, sizeof plain.vehicleState)) << label;
        ghost.teleport = plain.teleport = 0;  // as applying the frame does
        if (ghost.finished) return;
    }
}

TEST(ghostPlainForm, RecordingWritesTheSameBytes) {
    Recorded r;
    recordBoth(r, 3000);
    ASSERT_EQ(r.ghost.dataSize, r.plain.dataSize);
    EXPECT_EQ(0, std::memcmp(r.ghost.data(), r.plain.buffer.data(), r.plain.dataSize));
    EXPECT_TRUE(sameBits(r.ghost.frameA, r.plain.frameA));
    EXPECT_EQ(r.ghost.elapsed, r.plain.elapsed);
}

TEST(ghostPlainForm, PlaybackShowsTheSameStatesAtEverySpeed) {
    Recorded r;
    recordBoth(r, 3000);
    const struct {
        float scale, rampTime, rampTarget;
        const char* label;
    } speeds[] = {{1.0f, 1.0f, 1.0f, "steady"},
                  {0.7f, 1.0f, 1.0f, "slow"},
                  {1.3f, 2.0f, 1.5f, "ramped up"},
                  {1.0f, 0.0f, 0.6f, "no ramp time"},
                  {3.0f, 1.0f, 1.0f, "several frames a step"}};
    for (const auto& s : speeds) expectSamePlayback(r.ghost, r.plain, s.scale, s.rampTime, s.rampTarget, 12000, s.label);
    EXPECT_TRUE(r.ghost.finished);
}

// Looking at the first frame rewrites the shown state; the next step shows the same
// state as a ghost that never looked, layers included.
TEST(ghostPlainForm, PeekingAtTheFirstFrameMidwayChangesNothingShownAfterTheNextStep) {
    Recorded r;
    recordBoth(r, 3000);
    r.ghost.start(1, 1, r.ghost.frameStep);
    r.plain.startPlayback();
    int peeks = 0;
    for (int f = 0; f < 3000 && !r.ghost.finished; ++f) {
        r.ghost.playFrame(frameTimeAt(f));
        r.plain.play(frameTimeAt(f));
        ASSERT_TRUE(sameBits(r.ghost.frameC, r.plain.frameC)) << f;
        if (f % 97 == 40) {
            const gaGhostCarState first = r.ghost.peekFirstFrame();
            peeks += std::memcmp(first.layerWeight, r.plain.frameC.layerWeight, sizeof first.layerWeight) != 0;
        }
    }
    EXPECT_GT(peeks, 10);
}

TEST(ghostPlainForm, DamagedAndRandomStreamsEndTheSameWay) {
    Recorded r;
    recordBoth(r, 400);
    const std::vector<uint8_t> stream(r.plain.buffer.begin(), r.plain.buffer.begin() + r.plain.dataSize);
    auto playBoth = [](const std::vector<uint8_t>& bytes, const char* label) {
        gaGhost ghost;
        ASSERT_TRUE(ghost.loadOwnGhost(bytes.data(), uint32_t(bytes.size()), 60.0f, 1.0f, true));
        ghostReference::Ghost plain;
        std::copy(bytes.begin(), bytes.end(), plain.buffer.begin());
        plain.dataSize = uint32_t(bytes.size());
        plain.frameStep = ghost.frameStep;
        expectSamePlayback(ghost, plain, 1.0f, 1.0f, 1.0f, int(bytes.size()) + 2, label);
    };
    // Cut at every length within the first frames.
    for (size_t cut = 1; cut < 200 && cut < stream.size(); ++cut)
        playBoth(std::vector<uint8_t>(stream.begin(), stream.begin() + std::ptrdiff_t(cut)), "cut");
    // A layers part naming layer 26 and one naming 200.
    for (uint8_t layer : {uint8_t(26), uint8_t(200)}) {
        const std::vector<uint8_t> bad = {gaGhostStream::kExtension, gaGhostStream::kLayers, 1, layer, 0, 0, 0, 0, 0, 0};
        playBoth(bad, "bad layer");
    }
    // Random bytes, from a fixed seed.
    uint32_t seed = 12345;
    for (int run = 0; run < 40; ++run) {
        std::vector<uint8_t> noise(64 + size_t(run) * 8);
        for (uint8_t& b : noise) {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
        playBoth(noise, "noise");
    }
}

// Layers in every group of the recorder's layer pass (the last two layers too), some
// held at values the shown state must not take over as they are (-0, infinity, a
// subnormal), some stopped at weights other than -1, a NaN time, and car flag bytes
// that change between nonzero values.
gaGhostSample oddLayerFrame(int f) {
    gaGhostSample s = variedFrame(f);
    const float subnormal = 1e-40f;
    s.layersActive = true;
    s.state.layerWeight[0] = -0.0f;  // running, held
    s.state.layerTime[0] = 3.0f;
    s.state.layerWeight[3] = 0.5f;
    s.state.layerTime[3] = INFINITY;  // held
    s.state.layerWeight[22] = 0.25f;
    s.state.layerTime[22] = subnormal;  // held
    s.state.layerWeight[23] = 0.75f;
    s.state.layerTime[23] = -0.0f;  // held
    s.state.layerWeight[24] = (f / 50) % 2 ? 0.3f : -0.25f;  // starts and stops
    s.state.layerTime[24] = 1.0f + float(f / 25 % 7);
    s.state.layerWeight[25] = f > 150 ? 1.0f : -INFINITY;
    s.state.layerTime[25] = f % 90 == 0 ? NAN : 2.0f;
    s.state.driving = uint8_t(1 + (f / 40) % 3);  // 1, 2, 3: the packed flag stays set
    s.state.belowReference = uint8_t(f / 120 % 2 ? 4 : 0);
    return s;
}

TEST(ghostPlainForm, OddLayersAndFlagBytesRecordAndPlayAsThePlainForm) {
    Recorded r;
    r.ghost.start(0, 1, kPlainStep);
    r.plain.frameStep = r.ghost.frameStep;
    for (int f = 0; f < 400; ++f) {
        const gaGhostSample s = oddLayerFrame(f);
        ASSERT_EQ(r.ghost.recordFrame(s, kPlainStep, 1), r.plain.record(s, kPlainStep, 1)) << f;
        ASSERT_TRUE(sameBits(r.ghost.frameA, r.plain.frameA)) << f;
        ASSERT_EQ(r.ghost.dataSize, r.plain.dataSize) << f;
    }
    EXPECT_EQ(0, std::memcmp(r.ghost.data(), r.plain.buffer.data(), r.plain.dataSize));
    // Slow and ramped play lands between frames, where held layers still interpolate.
    expectSamePlayback(r.ghost, r.plain, 1.0f, 1.0f, 1.0f, 1000, "steady");
    expectSamePlayback(r.ghost, r.plain, 0.7f, 1.0f, 1.0f, 1000, "slow");
    expectSamePlayback(r.ghost, r.plain, 1.3f, 2.0f, 0.5f, 1000, "ramped");
    EXPECT_TRUE(r.ghost.finished);
}

// The layers as a car gives them (those not running at -1, time and weight), held
// bit for bit, one of them running with a NaN time from frame 20 on (moved every
// frame, as NaN compares) and one starting at frame 40.
TEST(ghostPlainForm, HeldLayersAndAHeldNaNRecordAsThePlainForm) {
    Recorded r;
    r.ghost.start(0, 1, kPlainStep);
    r.plain.frameStep = r.ghost.frameStep;
    for (int f = 0; f < 80; ++f) {
        gaGhostSample s;
        s.state.rows[1] = elVec3(0.0f, 1.0f, 0.0f);
        s.state.rows[2] = elVec3(0.0f, 0.0f, 1.0f);
        s.state.position = elVec3(0.0f, 0.5f, 0.4f * float(f));
        s.layersActive = true;
        s.state.layerWeight[1] = 1.0f;
        s.state.layerTime[1] = 50.0f;
        if (f >= 20) {
            s.state.layerWeight[10] = 0.4f;
            s.state.layerTime[10] = NAN;
        }
        if (f >= 40) {
            s.state.layerWeight[25] = 0.6f;
            s.state.layerTime[25] = 8.0f;
        }
        ASSERT_EQ(r.ghost.recordFrame(s, kPlainStep, 1), r.plain.record(s, kPlainStep, 1)) << f;
        ASSERT_EQ(r.ghost.dataSize, r.plain.dataSize) << f;
        ASSERT_TRUE(sameBits(r.ghost.frameA, r.plain.frameA)) << f;
    }
    EXPECT_EQ(0, std::memcmp(r.ghost.data(), r.plain.buffer.data(), r.plain.dataSize));
    expectSamePlayback(r.ghost, r.plain, 0.7f, 1.0f, 1.0f, 200, "slow");
}

TEST(ghostPlainForm, ShortValuesConvertAsThePlainFormOverTheirWholeRange) {
    for (int32_t q = -32768; q <= 32767; ++q) {
        const float ours = gaGhostStream::dequantise(int16_t(q));
        const float plain = ghostReference::dequantise(int16_t(q));
        ASSERT_EQ(0, std::memcmp(&ours, &plain, sizeof ours)) << q;
    }
    const float edges[] = {0.0f, -0.0f, 2.0f, -2.0f, 2.5f, -2.5f, 1.0f / 16383.0f, -1.0f / 16383.0f,
                           INFINITY, -INFINITY, NAN, 1e-30f, 0.99999994f};
    for (float x : edges) EXPECT_EQ(gaGhostStream::quantise(x), ghostReference::quantise(x)) << x;
    uint32_t seed = 99;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float x = (float(seed >> 8) / float(1u << 24)) * 5.0f - 2.5f;
        ASSERT_EQ(gaGhostStream::quantise(x), ghostReference::quantise(x)) << x;
    }
}

// Four at a time: each lane as the scalar form, whatever sits in the other lanes.
TEST(ghostPlainForm, ShortValuesQuantiseFourAtATimeAsOneByOne) {
    std::vector<float> values = {0.0f, -0.0f, 2.0f, -2.0f, 2.5f, -2.5f, 1.0f / 16383.0f, -1.0f / 16383.0f,
                                 INFINITY, -INFINITY, NAN, -NAN, 1e-30f, -1e-45f, 0.99999994f, 1.9999999f,
                                 -1.9999999f, 2.0000002f, 3e38f, -3e38f};
    uint32_t seed = 7;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back((float(seed >> 8) / float(1u << 24)) * 5.0f - 2.5f);
    }
    for (size_t i = 0; i + 4 <= values.size(); ++i) {
        const gaGhostLanes x = {values[i], values[i + 1], values[i + 2], values[i + 3]};
        const gaGhostStream::ShortLanes q = gaGhostStream::quantiseLanes(x);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(q[lane], ghostReference::quantise(values[i + size_t(lane)])) << values[i + size_t(lane)];
    }
}

// The row finish skips the root and the division where the squared length is one
// of the two floats whose root rounds to exactly 1: those two are the only ones, and
// the finished rows stay the plain form's bit for bit near unit length.
TEST(ghostPlainForm, RowsNearUnitLengthFinishAsThePlainForm) {
    int ones = 0;
    for (float x = 0.99f; x <= 1.01f; x = std::nextafter(x, 2.0f)) {
        if (std::sqrt(x) != 1.0f) continue;
        ++ones;
        EXPECT_TRUE(x == 1.0f || x == std::nextafter(1.0f, 2.0f)) << x;
    }
    EXPECT_EQ(ones, 2);
    auto same = [](const elVec3& a, const elVec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    uint32_t seed = 3;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float(seed >> 8) / float(1u << 24)) * 2.0f - 1.0f;
    };
    int shortcuts = 0;
    for (int i = 0; i < 20000; ++i) {
        // A direction, nearly unit after one normalisation, and a second one nearly
        // perpendicular to it; also exact axes, lengths a few steps off 1 and zero.
        const elVec3 raw(next(), next(), next());
        const float scale = 1.0f + float(i % 17 - 8) * 5.9604645e-8f;
        const elVec3 a = i % 50 == 0 ? elVec3(scale, 0.0f, 0.0f) : (i % 97 == 0 ? elVec3() : raw);
        const elVec3 once = ghostReference::normalised(a, a);
        const elVec3 plain = ghostReference::normalised(once, once);
        ASSERT_TRUE(same(finishLerpedRow(a), plain)) << i;
        const elVec3 other(next(), next(), next());
        const elVec3 b = ghostReference::cross(plain, other);
        const elVec3 perpendicular = ghostReference::normalised(b, b);
        for (const elVec3& second : {b, perpendicular, plain}) {
            const elVec3 c = ghostReference::cross(plain, second);
            const float squared = c.x * c.x + c.y * c.y + c.z * c.z;
            shortcuts += squared == 1.0f || squared == std::nextafter(1.0f, 2.0f);
            const elVec3 plainZero = ghostReference::normalised(c, elVec3(0.0f, 0.0f, 1.0f));
            ASSERT_TRUE(same(rowZeroOf(plain, second), plainZero)) << i;
        }
    }
    EXPECT_GT(shortcuts, 0);
}

}  // namespace
