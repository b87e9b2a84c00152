// Scalar helpers, vectors, colours and planes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/colour.h"
#include "engine/core/math/mathfn.h"
#include "engine/core/math/plane.h"
#include "engine/core/math/vec.h"

namespace {

// Checks each component separately within an absolute tolerance, 1e-6 by default.
void expectVec3Near(const elVec3& v, const elVec3& want, float tol = 1e-6f) {
  EXPECT_NEAR(v.x, want.x, tol);
  EXPECT_NEAR(v.y, want.y, tol);
  EXPECT_NEAR(v.z, want.z, tol);
}

TEST(ScalarFunctions, TableOfCases) {
  struct Case {
    const char* what;
    float got;
    float want;
  };
  // For a negative first argument the result is abs(b) minus the remainder, so it can equal
  // abs(b). For example, -1 against 3 gives 3 - 1 = 2, and -3 gives 3 - 0 = 3.
  const Case cases[] = {
      {"fmodPositive(-3, 3) is abs(b) - fmod(3, 3)", fmodPositive(-3.0f, 3.0f), 3.0f},
      {"fmodPositive(-1, 3)", fmodPositive(-1.0f, 3.0f), 2.0f},
      {"fmodPositive(4, 3)", fmodPositive(4.0f, 3.0f), 1.0f},
      {"fmodPositive(-1, -3) uses abs(b)", fmodPositive(-1.0f, -3.0f), 2.0f},
      {"clampFloat lower bound wins when crossed", clampFloat(5.0f, 10.0f, 0.0f), 10.0f},
      {"clampFloat below", clampFloat(-1.0f, 0.0f, 1.0f), 0.0f},
      {"clampFloat above", clampFloat(2.0f, 0.0f, 1.0f), 1.0f},
      {"clampFloat inside", clampFloat(0.25f, 0.0f, 1.0f), 0.25f},
      {"clampToIntRange", clampToIntRange(7.5f, -2, 3), 3.0f},
      {"signFloat negative", signFloat(-0.5f), -1.0f},
      {"signFloat positive", signFloat(1e-30f), 1.0f},
      {"signFloat zero", signFloat(0.0f), 0.0f},
      {"minFloat", minFloat(2.0f, -1.0f), -1.0f},
      {"maxFloat", maxFloat(2.0f, -1.0f), 2.0f},
      {"safeAcos above 1", safeAcos(1.0000001f), 0.0f},
      {"safeAcos below -1", safeAcos(-1.5f), kPi},
      {"safeAsin above 1", safeAsin(2.0f), kHalfPi},
  };
  // `EXPECT_FLOAT_EQ` allows only a few units in the last place, so the clamped `safeAcos` and
  // `safeAsin` results must be exactly the constants.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.what;
}

TEST(ScalarFunctions, ZeroAndEqualityToleranceIsInclusive) {
  // The zero tolerance is inclusive at 1e-6, and 2e-6 is already outside it.
  EXPECT_TRUE(floatIsZero(1e-6f));
  EXPECT_TRUE(floatIsZero(-1e-6f));
  EXPECT_FALSE(floatIsZero(2e-6f));
  // The two values differ by 5e-7, inside the tolerance, while 1.00001 differs by 1e-5.
  EXPECT_TRUE(floatEquals(1.0f, 1.0000005f));
  EXPECT_FALSE(floatEquals(1.0f, 1.00001f));
  EXPECT_TRUE(floatIsOne(1.0000005f));
  EXPECT_FALSE(floatIsOne(0.999f));
  // minFloat gives b and maxFloat gives a on equal values: visible with signed zeros.
  EXPECT_TRUE(std::signbit(minFloat(0.0f, -0.0f)));
  EXPECT_FALSE(std::signbit(maxFloat(0.0f, -0.0f)));
}

TEST(Vec3, NormaliseUsesPerComponentZeroRule) {
  struct Case {
    elVec3 in;
    elVec3 want;
  };
  // A vector whose components are all within 1e-6 of zero becomes (0, 0, 1) instead of being
  // divided by a near-zero length.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{1e-7f, -1e-7f, 0}, {0, 0, 1}},
      {{1e-6f, 1e-6f, -1e-6f}, {0, 0, 1}},
      // Not zero by the per-component test: normalised by the division.
      {{0, 0, 2e-6f}, {0, 0, 1}},
      {{0, -3e-6f, 0}, {0, -1, 0}},
      {{3, 0, 4}, {0.6f, 0, 0.8f}},
  };
  for (const Case& c : cases) {
    elVec3 v = c.in;
    v.normalise();
    expectVec3Near(v, c.want);
    // The copying `normalised()` must follow the same zero rule as the in-place `normalise()`.
    expectVec3Near(c.in.normalised(), c.want);
  }
  EXPECT_TRUE(elVec3(1e-6f, -1e-6f, 1e-6f).isZero());
  EXPECT_FALSE(elVec3(0, 0, 1.1e-6f).isZero());
}

TEST(Vec3, UncheckedNormaliseOfZeroIsNotFinite) {
  elVec3 v;
  // With no zero check, the division by a zero length leaves non-finite components.
  v.normaliseUnchecked();
  EXPECT_FALSE(std::isfinite(v.x));
  expectVec3Near(elVec3(0, 5, 0).normalisedUnchecked(), {0, 1, 0});
}

TEST(Vec3, BasicOperations) {
  const elVec3 a(1, 2, 3), b(4, -5, 6);
  EXPECT_FLOAT_EQ(elVec3::dot(a, b), 4 - 10 + 18);
  // The row formula works out to (12 + 15, 12 - 6, -5 - 8) = (27, 6, -13).
  EXPECT_EQ(elVec3::cross(a, b), elVec3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
  // Left-handed basis: X x Y = Z with the row formula.
  EXPECT_EQ(elVec3::cross(elVec3(1, 0, 0), elVec3(0, 1, 0)), elVec3(0, 0, 1));
  EXPECT_FLOAT_EQ(elVec3::distanceSquared(a, b), 9 + 49 + 9);
  EXPECT_FLOAT_EQ(elVec3::distance(elVec3(0, 0, 0), elVec3(0, 3, 4)), 5);
  EXPECT_EQ(elVec3::lerp(a, b, 0.5f), elVec3(2.5f, -1.5f, 4.5f));
  elVec3 c = a;
  c.lerpTowards(b, 1.0f);
  EXPECT_EQ(c, b);
  // With a unit normal, the component along it is removed and x and z are left untouched.
  EXPECT_EQ(elVec3::projectOntoPlane(elVec3(1, 2, 3), elVec3(0, 1, 0)), elVec3(1, 0, 3));
  // Equality is exact, with no tolerance, so even 1e-30 makes the vectors differ.
  EXPECT_NE(elVec3(0, 0, 0), elVec3(0, 0, 1e-30f));
}

TEST(Vec3, MakeOrthogonalToNormalisesAxisAndResult) {
  elVec3 v(3, 5, 0);
  // The axis is normalised to (0, 1, 0). Removing y from (3, 5, 0) leaves (3, 0, 0), which
  // normalises to (1, 0, 0).
  v.makeOrthogonalTo(elVec3(0, 10, 0));
  expectVec3Near(v, {1, 0, 0});
  // Parallel to the axis: nothing is left, the zero rule gives (0, 0, 1).
  elVec3 w(0, 2, 0);
  w.makeOrthogonalTo(elVec3(0, 1, 0));
  expectVec3Near(w, {0, 0, 1});
  // A zero axis is (0, 0, 1) by the zero rule.
  elVec3 u(1, 0, 7);
  u.makeOrthogonalTo(elVec3());
  expectVec3Near(u, {1, 0, 0});
}

TEST(Vec3, AngleBetween) {
  // A zero vector on either side gives an angle of 0 rather than NaN.
  EXPECT_EQ(elVec3::angleBetween(elVec3(), elVec3(1, 0, 0)), 0.0f);
  EXPECT_EQ(elVec3::angleBetween(elVec3(1, 0, 0), elVec3()), 0.0f);
  // Equal vectors whose cosine rounds above 1 still give 0, not NaN.
  const elVec3 u = elVec3(0.3f, 0.7f, 0.2f).normalised();
  EXPECT_EQ(elVec3::angleBetween(u, u), 0.0f);
  // The inputs need not be unit length; only their directions count.
  EXPECT_NEAR(elVec3::angleBetween(elVec3(2, 0, 0), elVec3(0, 0, 5)), kHalfPi, 1e-6f);
  EXPECT_NEAR(elVec3::angleBetween(elVec3(1, 0, 0), elVec3(-1, 0, 0)), kPi, 1e-6f);
}

TEST(Vec3, RotateTowards) {
  struct Case {
    const char* what;
    elVec3 v;
    elVec3 target;
    float maxAngle;
    bool reached;
    elVec3 want;
  };
  const float q = kPi / 4;
  // `reached` is true when the target lies within `maxAngle`. In that case v ends on the target's
  // direction but keeps its own length. Otherwise v turns by `maxAngle` toward the target.
  const Case cases[] = {
      {"within reach ends on target, old length", {2, 0, 0}, {0, 0, 7}, kHalfPi, true, {0, 0, 2}},
      {"just over the angle reaches", {1, 0, 0}, {1, 1, 0}, q + 1e-5f, true, {std::sqrt(0.5f), std::sqrt(0.5f), 0}},
      {"partial turn keeps length", {2, 0, 0}, {0, 3, 0}, q, false, {2 * std::cos(q), 2 * std::sin(q), 0}},
      // Opposite: turns in the plane of v and target + (0, 0, 1).
      {"opposite directions", {1, 0, 0}, {-1, 0, 0}, kHalfPi, false, {0, 0, 1}},
      {"zero target is (0, 0, 1)", {0, 0, 3}, {0, 0, 0}, 0.1f, true, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    elVec3 v = c.v;
    EXPECT_EQ(v.rotateTowards(c.target, c.maxAngle), c.reached) << c.what;
    expectVec3Near(v, c.want, 2e-6f);
    // Every case, reached or not, must keep the starting length.
    EXPECT_NEAR(v.length(), c.v.length(), 2e-6f) << c.what;
  }
  // A partial turn moves by exactly maxAngle.
  elVec3 v(0, 0, 5);
  const elVec3 before = v;
  EXPECT_FALSE(v.rotateTowards(elVec3(1, 1, -1), 0.2f));
  // (0, 0, 5) to (1, 1, -1) is a wide angle, so a limit of 0.2 cannot reach the target and must
  // move v by exactly 0.2.
  EXPECT_NEAR(elVec3::angleBetween(before, v), 0.2f, 1e-5f);
}

TEST(Vec2, NormaliseAndLerp) {
  elVec2 z;
  // Unlike `elVec3`, a zero `elVec2` stays (0, 0) when normalised.
  z.normalise();
  EXPECT_EQ(z, elVec2(0, 0));
  elVec2 v(3, 4);
  v.normalise();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_FLOAT_EQ(elVec2(3, 4).length(), 5);
  // At t = 0.25: x = 0 + 0.25 * 4 = 1 and y = 2 + 0.25 * (0 - 2) = 1.5.
  EXPECT_EQ(elVec2::lerp(elVec2(0, 2), elVec2(4, 0), 0.25f), elVec2(1, 1.5f));
  EXPECT_NE(elVec2(0, 1), elVec2(0, 2));
  EXPECT_NE(elVec4(0, 0, 0, 1), elVec4(0, 0, 0, 2));
  EXPECT_EQ(elVec4::lerp(elVec4(0, 0, 0, 0), elVec4(2, 4, 6, 8), 0.5f), elVec4(1, 2, 3, 4));
}

TEST(Colour, DefaultsAndModulation) {
  // A default colour is opaque white, so multiplying by it leaves a colour unchanged.
  EXPECT_EQ(elColour(), elColour(1, 1, 1, 1));
  // Colours multiply channel by channel, alpha included.
  EXPECT_EQ(elColour(0.5f, 1, 0, 1) * elColour(0.5f, 0.25f, 1, 0.5f), elColour(0.25f, 0.25f, 0, 0.5f));
  EXPECT_EQ(elVec3(), elVec3(0, 0, 0));
}

TEST(Colour, Packing) {
  struct Case {
    const char* what;
    elColour c;
    uint32_t argb;
    uint32_t rgba;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // ARGB puts alpha in the top byte, and RGBA puts it in the bottom byte. The value 0.5 packs to
  // 0x7F, not 0x80, so conversion rounds down. Similarly 0.8 gives 0xCC and 0.2 gives 0x33.
  const Case cases[] = {
      {"worked example", {1, 0.5f, 0, 1}, 0xFFFF7F00u, 0xFF7F00FFu},
      {"black, clear", {0, 0, 0, 0}, 0x00000000u, 0x00000000u},
      {"just below one step", {1.0f / 255.99f * 0.999f, 0, 0, 1}, 0xFF000000u, 0x000000FFu},
      {"channel order", {0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u, 0x336699CCu},
      // Out-of-range channels saturate rather than wrapping to another byte.
      {"above one saturates", {1.5f, 1.01f, 2, 300}, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"below zero is zero", {-0.01f, -1, 0, 1}, 0xFF000000u, 0x000000FFu},
      {"NaN is zero", {nan, 1, 1, 1}, 0xFF00FFFFu, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.c.packArgb(), c.argb) << c.what;
    EXPECT_EQ(c.c.packRgba(), c.rgba) << c.what;
  }
}

TEST(Colour, FromPackedRgbaRoundTrips) {
  // Red comes from the top byte and alpha from the bottom: 0x80 gives 128/255 and 0x40 gives
  // 64/255.
  const elColour c = elColour::makeFromPackedRgba(0xFF804000u);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 0.0f);
  // Each word tested, including all-zero, all-ones and mixed bytes, must unpack and repack to
  // itself.
  for (uint32_t word : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80FF017Fu})
    EXPECT_EQ(elColour::makeFromPackedRgba(word).packRgba(), word);
}

TEST(Plane, SetAndDistances) {
  // d = -dot(n, point) = -(2 * 3) = -6. Distances are dot(n, p) + d and are scaled by the normal's
  // length of 2, so (0, 4, 0) gives 8 - 6 = 2.
  const elPlane p(elVec3(0, 2, 0), elVec3(5, 3, -1));  // normal not unit on purpose
  EXPECT_EQ(p.n, elVec3(0, 2, 0));
  EXPECT_FLOAT_EQ(p.d, -6);
  EXPECT_FLOAT_EQ(p.distanceTo(elVec3(0, 4, 0)), 2);
  EXPECT_FLOAT_EQ(p.distanceTo(elVec3(0, 0, 0)), -6);
  const elPlane unit(elVec3(0, 1, 0), elVec3(0, 3, 0));
  EXPECT_EQ(unit.projectPoint(elVec3(1, 7, 2)), elVec3(1, 3, 2));
  // A default plane has a zero normal and a zero offset.
  const elPlane zero;
  EXPECT_EQ(zero.n, elVec3());
  EXPECT_EQ(zero.d, 0.0f);
}

TEST(Plane, SegmentAndLineIntersections) {
  const elPlane ground(elVec3(0, 1, 0), elVec3(0, 0, 0));
  struct Case {
    const char* what;
    elVec3 a, b;
    bool segment;
    bool line;
    elVec3 point;
  };
  // The segment case accepts only hits with t from 0 to 1 inclusive. The line case passes b - a as
  // a direction and accepts any t. Both treat a direction parallel to the plane as no hit, even
  // when it lies in the plane.
  const Case cases[] = {
      {"crossing", {1, 2, 0}, {1, -2, 0}, true, true, {1, 0, 0}},
      {"parallel above", {0, 1, 0}, {5, 1, 0}, false, false, {}},
      {"parallel inside the plane", {0, 0, 0}, {5, 0, 0}, false, false, {}},
      {"start on the plane (t = 0)", {2, 0, 3}, {2, 5, 3}, true, true, {2, 0, 3}},
      {"end on the plane (t = 1)", {2, 5, 3}, {2, 0, 3}, true, true, {2, 0, 3}},
      {"stops short; the line still meets", {0, 5, 0}, {0, 1, 0}, false, true, {0, 0, 0}},
      {"behind the start; the line still meets", {0, -1, 0}, {0, -3, 0}, false, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The 9s make an untouched output visible; the point is only compared when a hit is reported.
    elVec3 hit(9, 9, 9);
    EXPECT_EQ(ground.intersectSegment(c.a, c.b, hit), c.segment) << c.what;
    if (c.segment) expectVec3Near(hit, c.point);
    elVec3 lineHit(9, 9, 9);
    EXPECT_EQ(ground.intersectLine(c.a, c.b - c.a, lineHit), c.line) << c.what;
    if (c.line) expectVec3Near(lineHit, c.point);
  }
  float t = 5;
  EXPECT_FALSE(ground.rayParameter(elVec3(0, 1, 0), elVec3(1, 0, 0), t));
  // A parallel ray reports no hit and resets t to 0 instead of leaving the old value.
  EXPECT_EQ(t, 0.0f);
  EXPECT_TRUE(ground.rayParameter(elVec3(0, 4, 0), elVec3(0, -2, 0), t));
  // From height 4 moving 2 per unit of t, the ground is reached at t = 2.
  EXPECT_FLOAT_EQ(t, 2.0f);
}

}  // namespace
