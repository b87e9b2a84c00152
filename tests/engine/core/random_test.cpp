// The engine's small generator, MT19937 and the random walk.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/math/random.h"

namespace {

// The step written out independently, in 64-bit arithmetic cut to 32 bits.
uint32_t referenceStep(uint32_t s) {
  // Multiply by 39 and add the increment in 64 bits, so the product cannot wrap before the mask
  // keeps the low 32 bits.
  const uint32_t m = static_cast<uint32_t>((static_cast<uint64_t>(s) * 39u + 665034383u) & 0xFFFFFFFFu);
  // A rotate left by 13: m << 13 moves the low bits up, and m >> 19 brings the top 13 bits down to
  // the bottom.
  return static_cast<uint32_t>(((static_cast<uint64_t>(m) << 13) | (m >> 19)) & 0xFFFFFFFFu);
}

// The state that steps to t (39 is odd, so the step can be undone).
uint32_t stateBefore(uint32_t t) {
  const uint32_t inverse39 = 0x96F96F97u;
  // Rotating right by 13 undoes the rotate left by 13 in the step.
  const uint32_t unrotated = (t >> 13) | (t << 19);
  // Subtracting the increment and multiplying by inverse39 undo the two halves of the step in
  // reverse order; unsigned wraparound keeps this exact modulo 2^32.
  return (unrotated - 665034383u) * inverse39;
}

// The seeds include 0, 1, all ones and both sides of the sign bit, so that multiplying by 39
// overflows 32 bits. advance both stores the new state and returns it.
TEST(ElRandom, StepMatchesFormulaAcrossTheWrap) {
  struct Case {
    uint32_t seed;
    uint32_t first, second;
  };
  const Case cases[] = {
      {0x00000000u, 0x73D1E4F4u, 0xAFF77993u},
      {0x00000001u, 0x73D6C4F4u, 0x73F779ABu},
      {0xFFFFFFFFu, 0x73CD04F4u, 0xEBF7797Bu},
      {0x80000000u, 0x73D1F4F4u, 0xFDF77993u},
      {0x7FFFFFFFu, 0x73CD14F4u, 0x39F7797Cu},
  };
  for (const Case& c : cases) {
    uint32_t s = c.seed;
    EXPECT_EQ(elRandom::advance(s), c.first);
    EXPECT_EQ(s, c.first);
    elRandom::advance(s);
    EXPECT_EQ(s, c.second);
    // A signed word advances the same way.
    int32_t signedWord = static_cast<int32_t>(c.seed);
    // The int32_t overload must produce the same bit pattern as the unsigned one.
    elRandom::advance(signedWord);
    EXPECT_EQ(static_cast<uint32_t>(signedWord), c.first);
  }
  // The 1000 steps are compared against the independent formula; ASSERT stops at the first
  // mismatch and prints its index.
  uint32_t s = 0xDEADBEEFu, r = 0xDEADBEEFu;
  for (int i = 0; i < 1000; ++i) {
    elRandom::advance(s);
    r = referenceStep(r);
    ASSERT_EQ(s, r) << i;
  }
  // Round-trips through stateBefore, which checks step on a state that no table lists.
  EXPECT_EQ(elRandom::step(stateBefore(0x12345678u)), 0x12345678u);
}

TEST(ElRandom, DrawsFromWordZero) {
  uint32_t s = 0;
  // nextUnit uses the low 16 bits of the new state divided by 65535. From seed 0 the state becomes
  // 0x73D1E4F4, so it gives 0xE4F4 / 65535.
  EXPECT_FLOAT_EQ(elRandom::nextUnit(s), static_cast<float>(0xE4F4u) / 65535.0f);
  s = 0;
  // nextSign tests bit 15 (0x8000) of each new state; each call advances the state once.
  EXPECT_EQ(elRandom::nextSign(s), -1.0f);  // bit 15 of 0x73D1E4F4 is set
  EXPECT_EQ(elRandom::nextSign(s), 1.0f);   // 0xAFF77993: clear
  s = 0;
  // nextRange is lo + (hi - lo) * unit, taken from the same single draw.
  EXPECT_FLOAT_EQ(elRandom::nextRange(s, 10.0f, 20.0f), 10.0f + 10.0f * (0xE4F4u / 65535.0f));
  s = 0;
  // nextIntRange reduces the new state, masked to 31 bits, modulo the count hi - lo + 1; here that
  // is 0x73D1E4F4 % 10.
  EXPECT_EQ(elRandom::nextIntRange(s, 0, 9), static_cast<int32_t>(0x73D1E4F4u % 10u));
  s = 0xFFFFFFFFu;  // a new state with bit 31 clear before masking
  EXPECT_EQ(elRandom::nextIntRange(s, -5, 5), -5 + static_cast<int32_t>((0x73CD04F4u & 0x7FFFFFFFu) % 11u));
  uint32_t t = 0xAFF77993u;  // bit 31 set: masked off
  EXPECT_EQ(elRandom::nextIntRange(t, 100, 199),
            100 + static_cast<int32_t>((elRandom::step(0xAFF77993u) & 0x7FFFFFFFu) % 100u));
}

TEST(ElRandom, UnitReachesBothEnds) {
  // Picks the seed whose next state has low half 0xFFFF, so the unit is exactly 1.0; the low half
  // 0x0000 gives 0.0. Both ends are reachable.
  uint32_t s = stateBefore(0x1234FFFFu);
  EXPECT_EQ(elRandom::nextUnit(s), 1.0f);
  s = stateBefore(0xABCD0000u);
  EXPECT_EQ(elRandom::nextUnit(s), 0.0f);
  // Indexing with it stays inside the table.
  struct Case {
    float u;
    uint32_t count, want;
  };
  const Case cases[] = {{1.0f, 8, 7},   {0.0f, 8, 0}, {0.99999f, 8, 7}, {0.5f, 8, 4},
                        {0.5f, 0, 0},   {-0.1f, 3, 0}, {2.0f, 3, 2},    {std::numeric_limits<float>::quiet_NaN(), 3, 0},
                        {1.0f, 1, 0},   {1.0f, 0xFFFFFFFFu, 0xFFFFFFFEu}};
  // unitToIndex keeps any input below count: 1.0 with 8 gives 7, 0.5 with 8 gives 4, a count of 0
  // gives 0, and negative or NaN input gives 0.
  for (const Case& c : cases) EXPECT_EQ(unitToIndex(c.u, c.count), c.want) << c.u << " " << c.count;
}

// hi - lo + 1 wraps to 0 in 32 bits for the full range, and for (0, -1) before the bounds are
// swapped; both generators must stay inside the bounds in those cases.
TEST(ElRandom, IntRangeBoundsNeverDivideByZero) {
  struct Case {
    const char* what;
    int32_t lo, hi;
    int64_t min, max;
  };
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  const Case cases[] = {
      {"single value", 3, 3, 3, 3},
      {"small", 0, 9, 0, 9},
      {"negative", -20, -10, -20, -10},
      {"swapped bounds are put right", 9, 0, 0, 9},
      {"swapped by one (span would wrap to 0)", 0, -1, -1, 0},
      {"full 32-bit range", kMin, kMax, kMin, kMax},
      {"upper half", 0, kMax, 0, kMax},
      {"wide", kMin, 0, kMin, 0},
  };
  for (const Case& c : cases) {
    // Both generators restart for every case, so each case sees the same draws.
    uint32_t s = 12345u;
    elRandomMT mt;
    mt.seed(777u);
    for (int i = 0; i < 200; ++i) {
      const int32_t a = elRandom::nextIntRange(s, c.lo, c.hi);
      ASSERT_GE(a, c.min) << c.what;
      ASSERT_LE(a, c.max) << c.what;
      const int32_t b = mt.nextIntRange(c.lo, c.hi);
      ASSERT_GE(b, c.min) << c.what;
      ASSERT_LE(b, c.max) << c.what;
    }
  }
  // The full range takes the masked state unreduced.
  uint32_t s = 0;
  // For the full range, the 31-bit masked state is added to INT32_MIN's bits without a modulo:
  // 0x80000000 + 0x73D1E4F4 = 0xF3D1E4F4, which is negative.
  EXPECT_EQ(elRandom::nextIntRange(s, kMin, kMax), static_cast<int32_t>(0x80000000u + (0x73D1E4F4u & 0x7FFFFFFFu)));
}

TEST(ElRandom, GeometricDraws) {
  // pointInBox draws z first, then y, then x.
  uint32_t s = 0, r = 0;
  // s and r start equal. Replaying three nextUnit draws, and finding s == r afterwards, shows that
  // pointInBox takes exactly three draws, z first.
  const elVec3 p = elRandom::pointInBox(s, elVec3(0, 10, -4), elVec3(1, 20, 4));
  const float uz = elRandom::nextUnit(r), uy = elRandom::nextUnit(r), ux = elRandom::nextUnit(r);
  EXPECT_EQ(s, r);
  // Each axis is min + (max - min) * u; z spans -4 to 4, so its width is 8.
  EXPECT_FLOAT_EQ(p.z, -4.0f + 8.0f * uz);
  EXPECT_FLOAT_EQ(p.y, 10.0f + 10.0f * uy);
  EXPECT_FLOAT_EQ(p.x, 0.0f + 1.0f * ux);

  uint32_t w = 99;
  // All four draws share the state w, so each iteration checks new values.
  for (int i = 0; i < 500; ++i) {
    const elVec3 b = elRandom::pointInSphere(w, 3.0f);
    ASSERT_LE(b.lengthSquared(), 9.0f);
    const elVec3 d = elRandom::pointInDiscXZ(w, 2.0f);
    ASSERT_EQ(d.y, 0.0f);
    ASSERT_LE(d.x * d.x + d.z * d.z, 4.0f);
    const elVec3 dir = elRandom::randomDirection(w, 5.0f);
    ASSERT_NEAR(dir.length(), 5.0f, 1e-5f);
    const elVec3 flat = elRandom::randomDirectionXZ(w, 2.0f);
    ASSERT_EQ(flat.y, 0.0f);
    ASSERT_NEAR(flat.length(), 2.0f, 1e-5f);
  }
  uint32_t z = 5;
  EXPECT_EQ(elRandom::pointInSphere(z, 0.0f), elVec3());
  // A non-finite radius returns at once instead of rejecting forever.
  const float inf = std::numeric_limits<float>::infinity();
  (void)elRandom::pointInSphere(z, inf);
  (void)elRandom::pointInDiscXZ(z, std::numeric_limits<float>::quiet_NaN());
}

TEST(ElRandom, RandomDirectionFollowsItsAngles) {
  uint32_t s = 42, r = 42;
  const elVec3 d = elRandom::randomDirection(s, 2.0f);
  // randomDirection draws theta and then phi. x = r sin phi, y = -r sin theta cos phi and z = r
  // cos theta cos phi, so the length is r.
  const float theta = kTwoPi * elRandom::nextUnit(r);
  const float phi = kTwoPi * elRandom::nextUnit(r);
  EXPECT_NEAR(d.x, 2.0f * std::sin(phi), 1e-6f);
  EXPECT_NEAR(d.y, -2.0f * std::sin(theta) * std::cos(phi), 1e-6f);
  EXPECT_NEAR(d.z, 2.0f * std::cos(theta) * std::cos(phi), 1e-6f);
  EXPECT_EQ(s, r);
}

TEST(ElRandomMT, MatchesPublishedReference) {
  elRandomMT unseeded;
  // These are the first outputs of std::mt19937 with its default seed of 5489; an unseeded
  // elRandomMT seeds itself on the first draw, as isSeeded confirms.
  const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (uint32_t want : first) EXPECT_EQ(unseeded.next(), want);
  EXPECT_TRUE(unseeded.isSeeded());

  elRandomMT counted;
  uint32_t y = 0;
  for (int i = 0; i < 10000; ++i) y = counted.next();
  // The standard library fixes the 10000th output of the default-seeded std::mt19937 at
  // 4123659995.
  EXPECT_EQ(y, 4123659995u);

  // Explicit seeds, across several block reloads.
  for (uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 19650218u}) {
    elRandomMT mt;
    mt.seed(seed);
    std::mt19937 reference(seed);
    // 2000 draws run past the 624-word state several times, which exercises each block reload.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(mt.next(), reference()) << seed << " @" << i;
    // Reseeding restarts the stream.
    mt.seed(seed);
    std::mt19937 again(seed);
    ASSERT_EQ(mt.next(), again());
  }
}

TEST(ElRandomMT, DerivedDraws) {
  elRandomMT a, b;
  a.seed(2024u);
  b.seed(2024u);
  const uint32_t y = b.next();
  // nextUnit divides by 2^32 in double and then narrows to float.
  EXPECT_EQ(a.nextUnit(), static_cast<float>(static_cast<double>(y) / 4294967296.0));
  const uint32_t y2 = b.next();
  EXPECT_EQ(a.nextSign(), (y2 & 0x8000u) ? -1.0f : 1.0f);
  const uint32_t y3 = b.next();
  // Unlike elRandom, this reduces the raw output modulo the count without masking bit 31.
  EXPECT_EQ(a.nextIntRange(10, 19), 10 + static_cast<int32_t>(y3 % 10u));
  EXPECT_EQ(a.pointInSphere(0.0f), elVec3());
  for (int i = 0; i < 500; ++i) ASSERT_LE(a.pointInSphere(2.0f).lengthSquared(), 4.0f);
}

TEST(ElRandomMT, UnitStaysBelowOne) {
  // The first output after this seed is 4294967279, which rounds to 1.0 as a
  // float; the draw must stay in [0, 1) so it can index a table.
  elRandomMT probe;
  probe.seed(14784396u);
  // 4294967279 / 2^32 rounds to 1.0f. nextUnit must give the largest float below 1 instead, so
  // that u * 8 truncates to 7.
  ASSERT_EQ(probe.next(), 4294967279u);
  elRandomMT mt;
  mt.seed(14784396u);
  const float u = mt.nextUnit();
  EXPECT_LT(u, 1.0f);
  EXPECT_EQ(u, 0x1.fffffep-1f);
  EXPECT_EQ(static_cast<int>(u * 8.0f), 7);
}

// stepWith adds change to drift and clamps drift to plus or minus limit, then adds drift to value.
// Any excess past centre ± range is mirrored back, and drift is left unchanged. In the last case,
// 0 + 5 overshoots 1 by 4, mirrors to -3, and is clamped to -1.
TEST(RandomWalk, StaysInBandAndReflects) {
  struct Case {
    const char* what;
    float change, centre;
    gaRandomWalk start;
    float value, drift;
  };
  const Case cases[] = {
      // limit, amplitude, range, value, drift
      {"inside the band", 0.1f, 0.0f, {1.0f, 1.0f, 5.0f, 1.0f, 0.2f}, 1.3f, 0.3f},
      {"drift clamped to the limit", 0.9f, 0.0f, {0.5f, 1.0f, 5.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
      {"excess above reflected", 0.0f, 0.0f, {1.0f, 1.0f, 2.0f, 1.5f, 1.0f}, 1.5f, 1.0f},
      {"excess below reflected", 0.0f, 10.0f, {2.0f, 1.0f, 1.0f, 9.5f, -2.0f}, 10.5f, -2.0f},
      {"reflection past the other side is clamped", 0.0f, 0.0f, {10.0f, 1.0f, 1.0f, 0.0f, 5.0f}, -1.0f, 5.0f},
  };
  for (const Case& c : cases) {
    gaRandomWalk w = c.start;
    EXPECT_FLOAT_EQ(w.stepWith(c.change, c.centre), c.value) << c.what;
    EXPECT_FLOAT_EQ(w.drift, c.drift) << c.what;
  }

  // With a range of 0, the band is the single point at the centre, so every step returns 4.
  gaRandomWalk zero{0.5f, 0.5f, 0.0f, 3.0f, 0.0f};
  uint32_t s = 7;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(zero.step(s, 4.0f), 4.0f);

  gaRandomWalk walk{0.3f, 0.1f, 2.0f, 0.0f, 0.0f};
  uint32_t t = 1;
  // The band is centre 1 ± range 2, that is [-1, 3], and drift stays within its 0.3 limit.
  for (int i = 0; i < 1000; ++i) {
    const float v = walk.step(t, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 3.0f);
    ASSERT_LE(std::fabs(walk.drift), 0.3f);
  }
  // step draws -amplitude + 2 * amplitude * u from the word.
  gaRandomWalk a{1.0f, 0.5f, 10.0f, 0.0f, 0.0f};
  uint32_t w = 0, r = 0;
  a.step(w, 0.0f);
  EXPECT_FLOAT_EQ(a.drift, -0.5f + 1.0f * elRandom::nextUnit(r));
}

}  // namespace
