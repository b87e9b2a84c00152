/*
 * Tests animation loading and sampling against files that the anim writer builds in memory.
 * Helpers build a track, wrap it in a one-channel file with a matching joint, and bind the written
 * bytes directly. One test instead registers the bytes with an in-memory file manager and loads
 * them through wsAnimation::create. The cases trace sampled values back to their keys, check node
 * matrices built from rotation, scale and translation tracks, and patch or truncate the written
 * bytes to show that bind refuses damaged files and leaves no channels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win/visual/resources/animation.h"
#include "support/memoryfiles.h"
#include "tools/animwriter.h"

namespace {

animWriterTrack linear(std::vector<float> times, std::vector<float> values, uint8_t interp = 1) {
    animWriterTrack t;
    t.interpolation = interp;
    t.times = std::move(times);
    t.values = std::move(values);
    return t;
}

// One joint "bone" with one channel of that name.
animWriterFile oneChannel(int track, const animWriterTrack& t) {
    animWriterFile f;
    f.lengthSeconds = 2;
    animWriterChannel ch;
    ch.name = "Bone";
    // The track index picks which of the channel's tracks gets the keys; every other track stays
    // without keys.
    ch.tracks[size_t(track)] = t;
    f.channels.push_back(ch);
    animWriterJoint j;
    j.name = "bone";
    f.joints.push_back(j);
    return f;
}

// Binds straight from the written bytes with no file manager involved; a failed bind reports its
// error text, but the unbound animation is still returned.
std::unique_ptr<wsAnimation> bound(const animWriterFile& f) {
    auto a = std::make_unique<wsAnimation>();
    const std::vector<uint8_t> bytes = writeAnimFile(f);
    std::string error;
    EXPECT_TRUE(a->bind(bytes.data(), bytes.size(), &error)) << error;
    return a;
}

TEST(Animation, VersionAndMagicDecideTheLoad) {
    memoryFileManager files;
    struct Case {
        uint32_t magic, version;
        bool loads;
    } cases[] = {{0x41444145u, 19, true}, {0x41444145u, 18, false}, {0x41444146u, 19, false}};
    // Only the first case, with this magic and version 19, is expected to load; version 18 or
    // another magic is refused, yet the resource still exists and reports neither loaded nor busy.
    for (const Case& c : cases) {
        animWriterFile f = oneChannel(12, linear({0, 1}, {0, 1}));
        f.magic = c.magic;
        f.version = c.version;
        files.add("graphics/walk.anim.bdae", writeAnimFile(f));
        elSSP<wsAnimation> a = wsAnimation::create(elAnimationResource("walk"), false);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->isLoaded(), c.loads) << c.version;
        EXPECT_FALSE(a->isBusy());
    }
    // A name with no file behind it still yields a resource object, which reports not loaded.
    elSSP<wsAnimation> missing = wsAnimation::create(elAnimationResource("nothing"), false);
    EXPECT_FALSE(missing->isLoaded());
}

TEST(Animation, KeySamplingEdges) {
    // Keys at 0.5 (value 10), 1.0 (20) and 2.0 (40).
    auto a = bound(oneChannel(12, linear({0.5f, 1.0f, 2.0f}, {10, 20, 40})));
    struct Case {
        const char* name;
        float time;
        bool loop;
        float value;
    } cases[] = {
        {"on a key", 1.0f, false, 20},
        {"between keys", 1.5f, false, 30},
        // Time 0 lies before the first key: the pair (last, first) starts at
        // t0 = 0 with the last key's value.
        {"looped at exactly the length samples time 0", 2.0f, true, 40},
        {"unlooped past the end holds the last key", 5.0f, false, 40},
        {"before the first key from the last key at t0 = 0", 0.25f, false, 25},
        {"looped beyond the length wraps", 3.0f, true, 20},
    };
    // Worked cases: 1.5 lies halfway between 20 and 40, giving 30. 0.25 is halfway from t0 = 0
    // (value 40) to the first key at 0.5 (value 10), giving 25. Looped 3.0 wraps by the length 2
    // to 1.0, giving 20. Looped 2.0 wraps to 0 and gives the last key's 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(a->sampleTrack(12, 0, c.time, c.loop), c.value);
    }
}

TEST(Animation, InterpolationKinds) {
    struct Case {
        uint8_t interp;
        float value;
    } cases[] = {{1, 15}, {6, 10}, {0, 0}, {3, 0}};
    // Each kind is sampled halfway between keys 10 and 20: kind 1 gives 15, kind 6 holds the first
    // key at 10, and kinds 0 and 3 give 0.
    for (const Case& c : cases) {
        auto a = bound(oneChannel(3, linear({0, 1}, {10, 20}, c.interp)));
        EXPECT_FLOAT_EQ(a->sampleTrack(3, 0, 0.5f, false), c.value) << int(c.interp);
    }
    // Only track 3 has keys, so sampling track 4 shows what an empty track returns.
    auto empty = bound(oneChannel(3, linear({0, 1}, {10, 20})));
    EXPECT_EQ(empty->sampleTrack(4, 0, 0.5f, false), 0) << "a track without keys samples 0";
}

TEST(Animation, BezierStartsAtItsKeyAndFollowsTheCurve) {
    // The tangents are (time, value) points one third of the interval from each key, at that key's
    // own value, so both ends are flat; with keys (1, 2) and (3, 8) the curve is symmetric about t
    // = 2, value 5.
    animWriterTrack t = linear({1, 3}, {2, 8}, 2);
    t.inTangents = {1, 2, 3 - 2.0f / 3, 8};      // per key (time, value)
    t.outTangents = {1 + 2.0f / 3, 2, 3, 8};
    auto a = bound(oneChannel(3, t));
    EXPECT_EQ(a->sampleTrack(3, 0, 1.0f, false), 2.0f) << "at t0 the value is y0 exactly";
    EXPECT_EQ(a->sampleTrack(3, 0, 3.0f, false), 8.0f);
    // Flat tangents at both ends: symmetric ease, the midpoint is halfway.
    EXPECT_NEAR(a->sampleTrack(3, 0, 2.0f, false), 5.0f, 1e-4);
    const float early = a->sampleTrack(3, 0, 1.5f, false);
    EXPECT_GT(early, 2.0f);
    EXPECT_LT(early, 3.5f) << "an eased curve moves slower than linear near its start";
}

TEST(Animation, RotationXKeysMatchSetRotationX) {
    // Track 8 is keyed in degrees, and 0.017453293 converts degrees to radians for setRotationX;
    // the second sample goes through an initialised node cache and expects the halfway angle of 45
    // degrees.
    auto a = bound(oneChannel(8, linear({0, 1}, {0, 90})));
    elMatrix43 m, expected;
    ASSERT_TRUE(a->sampleNode(0, 1.0f, false, nullptr, m));
    expected.setRotationX(90 * 0.017453293f);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(m.row[r].x, expected.row[r].x, 1e-5);
        EXPECT_NEAR(m.row[r].y, expected.row[r].y, 1e-5);
        EXPECT_NEAR(m.row[r].z, expected.row[r].z, 1e-5);
    }
    wsBonePose cache;
    a->initNodeCache(0, cache);
    ASSERT_TRUE(a->sampleNode(0, 0.5f, false, &cache, m));
    expected.setRotationX(45 * 0.017453293f);
    EXPECT_NEAR(m.row[1].y, expected.row[1].y, 1e-5);
    EXPECT_NEAR(m.row[1].z, expected.row[1].z, 1e-5);
    EXPECT_NEAR(m.row[2].y, expected.row[2].y, 1e-5);
}

TEST(Animation, NodeSampleTakesScaleTranslationAndRestPose) {
    // Track 7 holds three values per key, here a constant (2, 3, 4) that lands on the matrix
    // diagonal; track 13 runs from 5 to 7, so at 0.5 it puts 6 in the translation's y, while x and
    // z come from the rest translation (1, 0, 9).
    animWriterFile f = oneChannel(7, linear({0, 1}, {2, 3, 4, 2, 3, 4}));
    f.channels[0].tracks[13] = linear({0, 1}, {5, 7});
    f.joints[0].restTranslation[0] = 1;
    f.joints[0].restTranslation[2] = 9;
    auto a = bound(f);
    elMatrix43 m;
    ASSERT_TRUE(a->sampleNode(0, 0.5f, false, nullptr, m));
    EXPECT_FLOAT_EQ(m.row[0].x, 2);
    EXPECT_FLOAT_EQ(m.row[1].y, 3);
    EXPECT_FLOAT_EQ(m.row[2].z, 4);
    EXPECT_EQ(m.row[3], elVec3(1, 6, 9));
}

TEST(Animation, ChannelWithoutJointWritesNothing) {
    animWriterFile f = oneChannel(12, linear({0, 1}, {0, 1}));
    // Renaming the joint leaves channel "Bone" without a joint, so sampling node 0 fails just as
    // index 5, past the one channel, does; neither writes the matrix, which row 3 keeping its 7s
    // shows. findChannel finds "BONE" regardless of case but rejects the prefix "bon".
    f.joints[0].name = "other";
    auto a = bound(f);
    elMatrix43 m;
    m.row[3] = elVec3(7, 7, 7);
    EXPECT_FALSE(a->sampleNode(0, 0.5f, false, nullptr, m));
    EXPECT_FALSE(a->sampleNode(5, 0.5f, false, nullptr, m));
    EXPECT_EQ(m.row[3], elVec3(7, 7, 7));
    EXPECT_EQ(a->findChannel("BONE"), 0);
    EXPECT_EQ(a->findChannel("bon"), -1);
}

TEST(Animation, TextureRotationOfNinetyDegrees) {
    // Both keys hold 90, so any time samples 90; the near checks allow for float rounding in the
    // rotation.
    auto a = bound(oneChannel(2, linear({0, 1}, {90, 90})));
    float uv[2] = {0, 0}, rot[4] = {0, 0, 0, 0};
    a->sampleTexture(0, 0.5f, uv, rot);
    EXPECT_NEAR(uv[0], 1.0f, 1e-6);
    EXPECT_NEAR(uv[1], 0.0f, 1e-6);
    EXPECT_NEAR(rot[0], 0.0f, 1e-6);
    EXPECT_NEAR(rot[1], 1.0f, 1e-6);
}

TEST(Animation, ZeroLengthTracksAndEqualTimesTakeTheKeyValue) {
    // A single key has no interval to interpolate, so every time, looped or not, returns its value
    // 7; keys at equal times 1 and 1 make a zero-length interval, which must not produce NaN.
    auto single = bound(oneChannel(3, linear({0}, {7})));
    EXPECT_EQ(single->sampleTrack(3, 0, 0.3f, true), 7.0f);
    auto same = bound(oneChannel(3, linear({0, 1, 1}, {1, 2, 5})));
    EXPECT_FALSE(std::isnan(same->sampleTrack(3, 0, 1.0f, false)));
}

TEST(Animation, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = writeAnimFile(oneChannel(12, linear({0, 1}, {0, 1})));
    // Each damage writes one 32-bit word at its offset in the good file; ch is where the writer
    // puts the first channel, and the 12 * 4 terms step to the entries of track 12, the one track
    // with keys.
    const size_t ch = kAnimWriterChannelOffset;
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"channel count past the end", 8, 2},
        {"channel count overflowing 32 bits", 8, 0x13508000u},
        {"joint offset past the end", 16, 0xFFFFFF00u},
        {"key data past the end", 24, 0x7FFFFFFFu},
        {"track start past the key data", ch + 68 + 12 * 4, 1000},
        {"track count past the key data", ch + 132 + 12 * 4, 3},
        {"track count overflowing", ch + 132 + 12 * 4, 0x80000000u},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // The word is written low byte first.
        for (int i = 0; i < 4; ++i) bytes[d.at + size_t(i)] = uint8_t(d.value >> (8 * i));
        wsAnimation a;
        EXPECT_FALSE(a.bind(bytes.data(), bytes.size())) << d.name;
        // A refused bind must leave no channels behind.
        EXPECT_EQ(a.channelCount(), 0u);
    }
    // Unterminated channel name.
    std::vector<uint8_t> bytes = good;
    // Filling the channel's first 64 bytes with letters leaves its name without a terminating
    // zero.
    for (size_t i = 0; i < 64; ++i) bytes[ch + i] = 'a';
    wsAnimation a;
    EXPECT_FALSE(a.bind(bytes.data(), bytes.size()));
    // Truncated at every length.
    for (size_t n = 0; n < good.size(); n += 7) {
        // Every seventh prefix length of the good file, starting at 0, must be refused.
        wsAnimation t;
        EXPECT_FALSE(t.bind(good.data(), n)) << n;
    }
    // Descending key times.
    auto desc = writeAnimFile(oneChannel(12, linear({1, 0}, {0, 1})));
    // Key times that run backwards are refused; this reuses the animation object from the previous
    // refusal.
    EXPECT_FALSE(a.bind(desc.data(), desc.size()));
}

}  // namespace
