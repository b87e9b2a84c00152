// Easing curves, ramps, dead zones, piecewise-linear curves, move-towards
// steps and springs.

#include <gtest/gtest.h>

#include "engine/core/math/curve.h"
#include "engine/core/math/spring.h"

namespace {

// Checks the math helpers against hand-worked values: easing curves at 0, 0.5 and 1, a linear
// ramp, a signed dead zone, piecewise-linear evaluation, capped steps toward a target, the
// stiffness-to-damping table and semi-implicit Euler springs.
TEST(Curves, EasingEndPointsAndMiddles) {
  struct Case {
    const char* what;
    float (*f)(float);
    float at0, atHalf, at1;
  };
  const Case cases[] = {
      {"smoothStep", smoothStep, 0.0f, 0.5f, 1.0f},
      {"easeInOutCosine", easeInOutCosine, 0.0f, 0.5f, 1.0f},
      {"easeInSine", easeInSine, 0.0f, 1.0f - 0.70710678f, 1.0f},
      {"easeOutSine", easeOutSine, 0.0f, 0.70710678f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.f(0.0f), c.at0, 1e-7f) << c.what;
    EXPECT_NEAR(c.f(0.5f), c.atHalf, 1e-6f) << c.what;
    EXPECT_NEAR(c.f(1.0f), c.at1, 1e-7f) << c.what;
  }
  // Not clamped: the formulas continue outside [0, 1].
  EXPECT_FLOAT_EQ(smoothStep(2.0f), -4.0f);
  EXPECT_FLOAT_EQ(smoothStep(0.25f), 0.15625f);
}

TEST(Curves, LinearRamp) {
  struct Case {
    float x, want;
  };
  // centre 10, width 4: the band is 8..12.
  const Case cases[] = {{7, 0}, {8, 0}, {9, 0.25f}, {10, 0.5f}, {12, 1}, {13, 1}};
  // Centre 10, width 4: x = 9 gives (9 - 8) / 4 = 0.25, clamped to 0 and 1 outside the band.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(linearRamp(c.x, 10, 4), c.want) << c.x;
  // A zero width is a step at the centre, never 0/0.
  EXPECT_EQ(linearRamp(5, 5, 0), 1.0f);
  EXPECT_EQ(linearRamp(4.9f, 5, 0), 0.0f);
}

TEST(Curves, DeadZone) {
  struct Case {
    float v, inner, outer, want;
  };
  const Case cases[] = {
      {-0.5f, 0.2f, 0.8f, -0.5f}, {0.1f, 0.2f, 0.8f, 0.0f},   {0.9f, 0.2f, 0.8f, 1.0f},
      {-0.9f, 0.2f, 0.8f, -1.0f}, {0.2f, 0.2f, 0.8f, 0.0f},   {0.8f, 0.2f, 0.8f, 1.0f},
      {0.35f, 0.2f, 0.8f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.0f},   {0.6f, 0.5f, 0.5f, 1.0f},
  };
  // The sign is kept; magnitudes up to inner give 0, from outer give 1, and between map linearly:
  // 0.35 gives 0.15 / 0.6 = 0.25. With inner equal to outer, 0.5 gives 0 and 0.6 gives 1.
  for (const Case& c : cases)
    EXPECT_NEAR(applyDeadZone(c.v, c.inner, c.outer), c.want, 1e-6f) << c.v << " " << c.inner << " " << c.outer;
}

TEST(Curves, PiecewiseLinearClampsAndExtends) {
  const elVec2 two[] = {{0, 1}, {1, 10}};
  const elVec2 three[] = {{0.25f, 0}, {0.5f, 1}, {0.75f, 0}};
  struct Case {
    const char* what;
    int32_t count;
    const elVec2* pts;
    float x, want;
  };
  const Case cases[] = {
      {"middle", 2, two, 0.5f, 5.5f},
      {"above 1 clamps to 1", 2, two, 2.0f, 10.0f},
      {"below 0 clamps to 0", 2, two, -1.0f, 1.0f},
      {"on an inner point", 3, three, 0.5f, 1.0f},
      {"second segment", 3, three, 0.625f, 0.5f},
      {"before the first point extends the first segment", 3, three, 0.0f, -1.0f},
      {"past the last point extends the last segment", 3, three, 1.0f, -1.0f},
      {"single point gives its y", 1, three, 0.6f, 0.0f},
      {"no points give 0", 0, three, 0.6f, 0.0f},
  };
  // x is first clamped to [0, 1], then ends extend their segment: at 0, the first segment (slope 4
  // from (0.25, 0)) gives -1; at 1, the last (slope -4 from (0.75, 0)) gives -1.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(evaluatePiecewiseLinear(c.count, c.x, c.pts), c.want) << c.what;
}

TEST(Curves, ApproachValueNeverOvershoots) {
  float v = 0.0f;
  // Each call moves at most the step and returns true only once the value lands on the target.
  EXPECT_FALSE(approachValue(v, 1.0f, 0.4f));
  EXPECT_FLOAT_EQ(v, 0.4f);
  EXPECT_FALSE(approachValue(v, 1.0f, 0.4f));
  EXPECT_FLOAT_EQ(v, 0.8f);
  EXPECT_TRUE(approachValue(v, 1.0f, 0.4f));
  EXPECT_EQ(v, 1.0f);
  // Downwards.
  v = 1.0f;
  EXPECT_FALSE(approachValue(v, -1.0f, 1.5f));
  EXPECT_FLOAT_EQ(v, -0.5f);
  EXPECT_TRUE(approachValue(v, -1.0f, 1.5f));
  EXPECT_EQ(v, -1.0f);
  // Already there.
  v = 3.0f;
  EXPECT_TRUE(approachValue(v, 3.0f, 0.0f));
  EXPECT_EQ(v, 3.0f);
}

TEST(Curves, MoveTowards) {
  elVec3 p(0, 0, 0);
  // The distance to (0, 3, 4) is 5, so a step of 2 covers 0.4 of it, giving (0, 1.2, 1.6); the
  // remaining 3 is within the next step, which snaps exactly and returns true.
  EXPECT_FALSE(moveVec3Towards(p, elVec3(0, 3, 4), 2.0f));
  EXPECT_NEAR(p.y, 1.2f, 1e-6f);
  EXPECT_NEAR(p.z, 1.6f, 1e-6f);
  EXPECT_TRUE(moveVec3Towards(p, elVec3(0, 3, 4), 3.0f));
  EXPECT_EQ(p, elVec3(0, 3, 4));
  EXPECT_TRUE(moveVec3Towards(p, elVec3(0, 3, 4), 0.0f));  // distance 0 <= any step

  elVec2 q(1, 1);
  // Distance 5, step 2.5: halfway to (2.5, 3), then exactly on (4, 5).
  EXPECT_FALSE(moveTowards2d(q, elVec2(4, 5), 2.5f));
  EXPECT_NEAR(q.x, 2.5f, 1e-6f);
  EXPECT_NEAR(q.y, 3.0f, 1e-6f);
  EXPECT_TRUE(moveTowards2d(q, elVec2(4, 5), 2.5f));
  EXPECT_EQ(q, elVec2(4, 5));
}

TEST(Springs, DampingTable) {
  struct Case {
    float k, want;
  };
  const Case cases[] = {
      {10, 6},       {15, 7},  {20, 8},   {195, 23.5f}, {300, 28.5f}, {440, 35.5f}, {5, 5},
      {0, 4},        {25, 9},  {135, 20}, {295, 28.25f}, {290, 28},   {160, 21.5f},
  };
  // Between entries the damping is interpolated: 15 lies between (10, 6) and (20, 8), giving 7.
  // Outside the table the end slopes continue: 0.2 per unit below gives 5 at 5 and 4 at 0, and
  // 0.05 per unit above gives 28.5 + 140 x 0.05 = 35.5 at 440.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(springDampingForStiffness(c.k), c.want) << c.k;
  // Every table entry is hit exactly.
  for (const elSpringTableEntry& e : kSpringTable) EXPECT_EQ(springDampingForStiffness(e.stiffness), e.damping);
  EXPECT_EQ(kSpringFirstStiffness, 10.0f);
  EXPECT_EQ(kSpringLastStiffness, 300.0f);
  EXPECT_EQ(kSpringLastDamping, 28.5f);
}

TEST(Springs, FloatStepIsSemiImplicitEuler) {
  gaSpring<float> s;
  s.setUp(20.0f);
  EXPECT_EQ(s.damping, 8.0f);
  // The velocity updates first, v = (1 - 0) x 20 x 0.1 = 2, and the position then uses it: p = 2 x
  // 0.1 = 0.2.
  EXPECT_FLOAT_EQ(s.step(1.0f, 0.1f), 0.2f);
  EXPECT_FLOAT_EQ(s.velocity, 2.0f);
  // Second step: v = 2 + ((1 - 0.2) * 20 - 8 * 2) * 0.1 = 2; p = 0.4.
  EXPECT_FLOAT_EQ(s.step(1.0f, 0.1f), 0.4f);
  EXPECT_FLOAT_EQ(s.velocity, 2.0f);
  // It settles on the target.
  for (int i = 0; i < 2000; ++i) s.step(1.0f, 1.0f / 60.0f);
  EXPECT_NEAR(s.position, 1.0f, 1e-4f);
}

// setUp's second argument is the start position; the vector spring must match three float springs
// bit for bit on every step.
TEST(Springs, VectorStepMatchesFloatPerComponent) {
  gaSpring<elVec3> v;
  v.setUp(70.0f, elVec3(1, -2, 3));
  gaSpring<float> fx, fy, fz;
  fx.setUp(70.0f, 1);
  fy.setUp(70.0f, -2);
  fz.setUp(70.0f, 3);
  const elVec3 target(5, 0, -1);
  for (int i = 0; i < 20; ++i) {
    const elVec3 p = v.step(target, 0.02f);
    EXPECT_EQ(p.x, fx.step(target.x, 0.02f));
    EXPECT_EQ(p.y, fy.step(target.y, 0.02f));
    EXPECT_EQ(p.z, fz.step(target.z, 0.02f));
  }
}

}  // namespace
