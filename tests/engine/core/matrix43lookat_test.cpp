// The look-at transform every camera builds its view from.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/matrix43.h"

namespace {

// Compares one component at a time, so a failure names the axis that is off; the default tolerance
// of 1e-5 absorbs float rounding in the sqrt(0.5) expectations.
void expectLookVecNear(const elVec3& v, const elVec3& want, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, want.x, tol);
  EXPECT_NEAR(v.y, want.y, tol);
  EXPECT_NEAR(v.z, want.z, tol);
}

TEST(Matrix43LookAt, ForwardPointsAtTargetAndRightIsUpCrossForward) {
  struct Case {
    elVec3 eye, at, up, right, newUp, forward;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{1, 2, 3}, {1, 2, -7}, {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, 0}, {4, 0, 4}, {0, 1, 0}, {r, 0, -r}, {0, 1, 0}, {r, 0, r}},
      // Looking down at a tilt: up is re-made perpendicular to forward.
      {{0, 5, -5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, r, r}, {0, -r, r}},
  };
  // Rows 0, 1 and 2 hold right, up and forward. In the tilted case, forward is (0,-5,5) normalised
  // to (0,-r,r); up × forward gives (r,0,0), normalised to (1,0,0); forward × right then gives the
  // re-made up (0,r,r).
  for (const Case& c : cases) {
    elMatrix43 m;
    // The translation row is preset to 9s so that matching the eye below shows the call writes row
    // 3, not just leaves it alone.
    m.row[3] = elVec3(9, 9, 9);
    // The target comes first and the eye second, then the output matrix and the up hint.
    matrix43LookAt(c.at, c.eye, m, c.up);
    expectLookVecNear(m.row[0], c.right);
    expectLookVecNear(m.row[1], c.newUp);
    expectLookVecNear(m.row[2], c.forward);
    EXPECT_EQ(m.row[3], c.eye);
  }
}

// With the eye on the target the direction is zero; the expected result is the +Z forward and +X
// right fallback, and up is only checked to be finite.
TEST(Matrix43LookAt, EyeOnTargetLooksAlongZ) {
  elMatrix43 m;
  matrix43LookAt(elVec3(1, 1, 1), elVec3(1, 1, 1), m, elVec3(0, 1, 0));
  expectLookVecNear(m.row[2], elVec3(0, 0, 1));
  expectLookVecNear(m.row[0], elVec3(1, 0, 0));
  EXPECT_TRUE(std::isfinite(m.row[1].y));
}

}  // namespace
