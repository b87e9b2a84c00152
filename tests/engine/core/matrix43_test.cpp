// 4x3 transforms and quaternions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/quat.h"

namespace {

// Compares each component on its own against an absolute tolerance, and streams the label into
// every failure message so a failing loop case can be identified.
void expectVecNear(const elVec3& v, const elVec3& want, float tol, const char* what = "") {
  EXPECT_NEAR(v.x, want.x, tol) << what;
  EXPECT_NEAR(v.y, want.y, tol) << what;
  EXPECT_NEAR(v.z, want.z, tol) << what;
}

// Checks all four rows, including the translation in row 3, so a wrong translation fails as surely
// as a wrong axis.
void expectMatrixNear(const elMatrix43& m, const elMatrix43& want, float tol = 1e-5f, const char* what = "") {
  for (int i = 0; i < 4; ++i) expectVecNear(m.row[i], want.row[i], tol, what);
}

// Scalar triple product of the three axis rows, which is the determinant of the 3x3 part;
// translation is ignored. It is 1 for identity and negative for a mirrored basis.
float det3(const elMatrix43& m) {
  return elVec3::dot(m.row[0], elVec3::cross(m.row[1], m.row[2]));
}

// The translation is written after the rotation setter, so whatever the setter leaves in row 3 is
// replaced.
elMatrix43 make(float yaw, float pitch, float roll, const elVec3& t) {
  elMatrix43 m;
  m.setYawPitchRoll(yaw, pitch, roll);
  m.row[3] = t;
  return m;
}

TEST(Matrix43, DefaultIsIdentity) {
  const elMatrix43 m;
  // Rows 0 to 2 are the axes and row 3 is the translation, so the identity is the unit axes with a
  // zero offset.
  EXPECT_EQ(m, elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(0, 0, 0)));
  EXPECT_EQ(elVec3(1, 2, 3).transformedBy(m), elVec3(1, 2, 3));
}

TEST(Matrix43, RotationsAreLeftHandedRowVector) {
  struct Case {
    const char* what;
    int axis;  // 0 X, 1 Y, 2 Z
    elVec3 in;
    elVec3 out;
  };
  // A quarter turn with positive angle, looking down the positive axis.
  const Case cases[] = {
      {"X turns +Y to +Z", 0, {0, 1, 0}, {0, 0, 1}},
      {"X turns +Z to -Y", 0, {0, 0, 1}, {0, -1, 0}},
      {"Y turns +Z to +X", 1, {0, 0, 1}, {1, 0, 0}},
      {"Y turns +X to -Z", 1, {1, 0, 0}, {0, 0, -1}},
      {"Z turns +X to +Y", 2, {1, 0, 0}, {0, 1, 0}},
      {"Z turns +Y to -X", 2, {0, 1, 0}, {-1, 0, 0}},
  };
  // Indexed by Case::axis, so each case's axis-angle matrix uses the same axis as its setter.
  const elVec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    elMatrix43 m;
    m.row[3] = elVec3(7, 7, 7);
    if (c.axis == 0) m.setRotationX(kHalfPi);
    if (c.axis == 1) m.setRotationY(kHalfPi);
    if (c.axis == 2) m.setRotationZ(kHalfPi);
    EXPECT_EQ(m.row[3], elVec3()) << c.what;  // setters clear the translation
    // rotatedBy applies only the 3x3 part, so the (7,7,7) offset, even if left behind, could not
    // move the result.
    expectVecNear(c.in.rotatedBy(m), c.out, 1e-6f, c.what);
    // The axis-angle form agrees with the axis rotations.
    elMatrix43 a;
    a.setRotationAxisAngle(axes[c.axis], kHalfPi);
    expectMatrixNear(a, m, 1e-6f, c.what);
  }
}

TEST(Matrix43, YawPitchRollIsRollThenPitchThenYaw) {
  const float yaw = 0.7f, pitch = -0.4f, roll = 1.9f;
  elMatrix43 rz, rx, ry;
  rz.setRotationZ(roll);
  rx.setRotationX(pitch);
  ry.setRotationY(yaw);
  elMatrix43 want = rz;
  rx.applyTo(want);
  ry.applyTo(want);
  elMatrix43 m;
  m.setYawPitchRoll(yaw, pitch, roll);
  expectMatrixNear(m, want, 1e-6f);
}

TEST(Matrix43, CompositionOrderIsFirstArgumentFirst) {
  elMatrix43 move;  // translate by (1, 0, 0)
  move.row[3] = elVec3(1, 0, 0);
  elMatrix43 turn;
  turn.setRotationY(kHalfPi);  // +X goes to -Z
  // turn * move = move first, then turn.
  const elMatrix43 both = turn * move;
  // Traced: the origin is moved to (1,0,0), and the Y quarter turn then sends +X to (0,0,-1).
  expectVecNear(elVec3(0, 0, 0).transformedBy(both), elVec3(0, 0, -1), 1e-6f);
  elMatrix43 b = move;
  turn.applyTo(b);
  EXPECT_EQ(b, both);
  EXPECT_EQ(move.row[3], elVec3(1, 0, 0));  // the copy form leaves its argument alone
  // applyRotationTo keeps the argument's translation.
  elMatrix43 r = move;
  // Rotates r's axis rows but keeps its own translation. Row 0 goes from (1,0,0) to (0,0,-1),
  // while row 3 stays (1,0,0).
  turn.applyRotationTo(r);
  EXPECT_EQ(r.row[3], elVec3(1, 0, 0));
  expectVecNear(r.row[0], elVec3(0, 0, -1), 1e-6f);
  // A transform applied to itself is the transform twice.
  elMatrix43 twice = turn;
  twice.row[3] = elVec3(1, 2, 3);
  const elMatrix43 once = twice;
  // Passing a matrix as its own argument must give the same result as multiplying two unchanged
  // copies, so applyTo must cope with aliasing.
  twice.applyTo(twice);
  expectMatrixNear(twice, once * once, 1e-6f, "self-application");
  // Transforming a point by the product equals transforming it twice.
  const elMatrix43 a = make(0.3f, 0.2f, -0.5f, {1, 2, 3});
  const elMatrix43 c = make(-1.1f, 0.6f, 0.1f, {-4, 0.5f, 2});
  const elVec3 p(0.25f, -3, 8);
  expectVecNear(p.transformedBy(c * a), p.transformedBy(a).transformedBy(c), 1e-5f);
}

TEST(Matrix43, VectorTransforms) {
  const elMatrix43 m(elVec3(2, 0, 0), elVec3(0, 3, 0), elVec3(0, 0, 4), elVec3(10, 20, 30));
  // Only the 3x3 part applies here: (1,1,1) scaled by 2, 3 and 4. transformedBy, *= and
  // transformBy also add row 3, giving (12,23,34).
  EXPECT_EQ(elVec3(1, 1, 1).rotatedBy(m), elVec3(2, 3, 4));
  EXPECT_EQ(elVec3(1, 1, 1).transformedBy(m), elVec3(12, 23, 34));
  elVec3 v(1, 1, 1);
  v *= m;
  EXPECT_EQ(v, elVec3(12, 23, 34));
  elVec3 w(1, 1, 1);
  w.rotateBy(m);
  EXPECT_EQ(w, elVec3(2, 3, 4));
  elVec3 u(1, 1, 1);
  u.transformBy(m);
  EXPECT_EQ(u, elVec3(12, 23, 34));
}

TEST(Matrix43, InverseTimesMatrixIsIdentity) {
  struct Case {
    const char* what;
    elMatrix43 m;
    // Default tolerance for each case; only the large-scale case overrides it.
    float tol = 2e-5f;
  };
  elMatrix43 scaled = make(0.4f, 1.2f, -0.3f, {5, -6, 7});
  scaled.scaleAxes(2, 0.5f, 3);
  elMatrix43 sheared = make(0.1f, 0.2f, 0.3f, {1, 1, 1});
  // Adding half of row 0 to row 1 makes the axes non-orthogonal, so the inverse cannot be just a
  // transposed rotation.
  sheared.row[1] += sheared.row[0] * 0.5f;
  // Determinant -1, which checks that a negative determinant is still accepted.
  elMatrix43 mirrored(elVec3(-1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(3, 2, 1));
  elMatrix43 big = make(2.0f, -0.7f, 0.9f, {100, 200, -300});
  big.scaleAxes(1000, 1000, 1000);
  elMatrix43 small = make(-2.0f, 0.3f, 0.5f, {0.5f, 0, 0});
  small.scaleAxes(0.01f, 0.01f, 0.01f);
  const Case cases[] = {
      {"rotation and translation", make(0.9f, -0.2f, 2.5f, {-3, 4, 12})},
      {"non-uniform scale", scaled},
      {"shear", sheared},
      {"mirror", mirrored},
      {"large uniform scale (translation rounding grows with it)", big, 1e-4f},
      {"small uniform scale", small},
  };
  for (const Case& c : cases) {
    elMatrix43 inv = c.m;
    // ASSERT ends the whole test on the first failure, so the later cases are skipped once one
    // inversion fails.
    ASSERT_TRUE(inv.invert()) << c.what;
    // Both orders are checked, because a matrix that inverts only from one side would pass only
    // one of them.
    expectMatrixNear(c.m * inv, elMatrix43(), c.tol, c.what);
    expectMatrixNear(inv * c.m, elMatrix43(), c.tol, c.what);
  }
}

TEST(Matrix43, InverseOfLargeScaleSucceedsWithShortAxes) {
  elMatrix43 m = make(0.5f, 0.25f, 0.125f, {1, 2, 3});
  // The rotation has determinant 1, so scaling each axis by 1000 gives 10^9.
  m.scaleAxes(1000, 1000, 1000);  // determinant 10^9 before scaling
  ASSERT_TRUE(m.invert());
  const elVec3 lengths = m.getAxisLengths();
  // The inverse's axes are 1/1000 = 0.001 long. That is above the 0.0001 rows the degenerate test
  // rejects, so the result must still be accepted.
  expectVecNear(lengths, elVec3(0.001f, 0.001f, 0.001f), 1e-8f);
}

TEST(Matrix43, DegenerateInverseGivesIdentityAndFalse) {
  struct Case {
    const char* what;
    elMatrix43 m;
  };
  // Determinants traced: 1.25e-13, 0, 0 (equal rows), 0 (row 2 is row 0 plus row 1) and 1e-6. Even
  // the nonzero 1e-6 case must be rejected.
  const Case cases[] = {
      {"all rows shorter than 0.0001",
       elMatrix43(elVec3(5e-5f, 0, 0), elVec3(0, 5e-5f, 0), elVec3(0, 0, 5e-5f), elVec3(1, 2, 3))},
      {"all zero", elMatrix43(elVec3(), elVec3(), elVec3(), elVec3(4, 5, 6))},
      {"two equal rows", elMatrix43(elVec3(1, 2, 3), elVec3(1, 2, 3), elVec3(0, 0, 1), elVec3(1, 1, 1))},
      {"flat", elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(1, 1, 0), elVec3())},
      {"one axis far too short for the others",
       elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1e-6f), elVec3(9, 9, 9))},
  };
  for (const Case& c : cases) {
    elMatrix43 m = c.m;
    EXPECT_FALSE(m.invert()) << c.what;
    // The failure result is the full identity, so the nonzero translations in the inputs must be
    // cleared too.
    EXPECT_EQ(m, elMatrix43()) << c.what;
  }
}

TEST(Matrix43, RigidInverseMatchesGeneralInverse) {
  const elMatrix43 m = make(1.3f, -0.6f, 0.2f, {8, -1, 4});
  elMatrix43 rigid = m;
  // For a pure rotation plus translation, invertRigid must agree with the general invert.
  rigid.invertRigid();
  elMatrix43 general = m;
  ASSERT_TRUE(general.invert());
  expectMatrixNear(rigid, general, 1e-5f);
  elMatrix43 t = m;
  // Swaps only the 3x3 part: row 0 becomes the first column, and the translation stays where it
  // was.
  t.transposeRotation();
  EXPECT_EQ(t.row[3], m.row[3]);
  EXPECT_EQ(t.row[0], elVec3(m.row[0].x, m.row[1].x, m.row[2].x));
  EXPECT_EQ(t.row[2], elVec3(m.row[0].z, m.row[1].z, m.row[2].z));
}

TEST(Matrix43, LocalAndWorldRotationsMatchProducts) {
  const elMatrix43 m = make(0.3f, -1.1f, 0.8f, {2, 3, 4});
  const float a = 0.45f;
  elMatrix43 r;
  struct Case {
    const char* what;
    void (elMatrix43::*local)(float);
    void (elMatrix43::*setter)(float);
  };
  const Case cases[] = {
      {"X", &elMatrix43::rotateLocalX, &elMatrix43::setRotationX},
      {"Y", &elMatrix43::rotateLocalY, &elMatrix43::setRotationY},
      {"Z", &elMatrix43::rotateLocalZ, &elMatrix43::setRotationZ},
  };
  for (const Case& c : cases) {
    elMatrix43 got = m;
    (got.*c.local)(a);
    (r.*c.setter)(a);
    // A local rotation is applied before m, so it turns the object about its own axes.
    expectMatrixNear(got, m * r, 1e-6f, c.what);  // R first, then M
  }
  elMatrix43 w = m;
  w.rotateWorldY(a);
  r.setRotationY(a);
  elMatrix43 want = m;
  // A world rotation is applied after m's axes, but applyRotationTo keeps m's translation in
  // place.
  r.applyRotationTo(want);
  expectMatrixNear(w, want, 1e-6f, "world Y");
  elMatrix43 aboutY = m;
  aboutY.rotateAboutAxis(elVec3(0, 1, 0), a);
  expectMatrixNear(aboutY, w, 1e-6f, "about the Y axis");
  elMatrix43 byVector = m;
  // The vector's direction is the axis and its length is the angle, so (0,a,0) is a turn of a
  // about world Y.
  byVector.rotateByVector(elVec3(0, a, 0));
  expectMatrixNear(byVector, w, 1e-6f, "by vector");
}

TEST(Matrix43, RotateAboutOwnAxesKeepsThatAxis) {
  const elMatrix43 m = make(0.3f, -1.1f, 0.8f, {2, 3, 4});
  void (elMatrix43::*ops[3])(float) = {&elMatrix43::rotateAboutOwnXAxis, &elMatrix43::rotateAboutOwnYAxis,
                                       &elMatrix43::rotateAboutOwnZAxis};
  for (int i = 0; i < 3; ++i) {
    elMatrix43 got = m;
    (got.*ops[i])(0.6f);
    // The axis being turned about must not move, and neither must the translation.
    expectVecNear(got.row[i], m.row[i], 1e-6f);
    EXPECT_EQ(got.row[3], m.row[3]);
    // The next axis is perpendicular to axis i, because m is a pure rotation. A turn about axis i
    // therefore moves it through exactly 0.6 radians.
    const int j = (i + 1) % 3;
    EXPECT_NEAR(elVec3::angleBetween(got.row[j], m.row[j]), 0.6f, 1e-5f);
  }
  elMatrix43 still = m;
  // A zero-length vector must leave the matrix unchanged within 1e-7.
  still.rotateByVector(elVec3());
  expectMatrixNear(still, m, 1e-7f, "zero rotation vector");
}

TEST(Matrix43, RotateByVectorAboutPointKeepsPivotFixed) {
  const elMatrix43 m = make(0.2f, 0.4f, -0.6f, {3, -2, 5});
  const elVec3 pivot(1, 2, 0.5f);
  elMatrix43 got = m;
  got.rotateByVectorAboutPoint(elVec3(0.3f, -0.2f, 0.5f), pivot);
  // The pivot's image under the transform is the same before and after. This holds only because
  // the translation is adjusted to compensate.
  expectVecNear(pivot.transformedBy(got), pivot.transformedBy(m), 2e-5f);
  EXPECT_GT(elVec3::distance(got.row[3], m.row[3]), 0.1f);  // the translation moved
  elMatrix43 rotOnly = m;
  rotOnly.rotateByVector(elVec3(0.3f, -0.2f, 0.5f));
  // The axis rows must match a plain rotateByVector; only row 3 differs.
  for (int i = 0; i < 3; ++i) expectVecNear(got.row[i], rotOnly.row[i], 1e-6f);
}

TEST(Matrix43, LookDirectionAndOrthonormalise) {
  elMatrix43 m;
  m.row[3] = elVec3(4, 5, 6);
  m.setLookDirection(elVec3(0, 0, 3), elVec3(0, 2, 0));
  // Right-hand side first: up x forward.
  expectMatrixNear(m, elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3(4, 5, 6)), 1e-7f);
  m.setPositionAndLookDirection(elVec3(1, 1, 1), elVec3(1, 0, 0), elVec3(0, 1, 0));
  // Traced: (0,1,0) x (1,0,0) = (0,0,-1) becomes the right row, and the position replaces the
  // translation.
  expectMatrixNear(m, elMatrix43(elVec3(0, 0, -1), elVec3(0, 1, 0), elVec3(1, 0, 0), elVec3(1, 1, 1)), 1e-7f);
  // A zero forward looks along +Z.
  m.setLookDirection(elVec3(), elVec3(0, 1, 0));
  EXPECT_EQ(m.row[2], elVec3(0, 0, 1));

  elMatrix43 skew(elVec3(1, 0.2f, 0), elVec3(0.3f, 2, 0.1f), elVec3(0, 0.1f, 3), elVec3(7, 8, 9));
  skew.orthonormalise();
  // Every axis row must come out unit length and mutually orthogonal. The determinant must be +1,
  // so the axes are not mirrored.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(skew.row[i].length(), 1.0f, 1e-6f);
  EXPECT_NEAR(elVec3::dot(skew.row[0], skew.row[1]), 0.0f, 1e-6f);
  EXPECT_NEAR(elVec3::dot(skew.row[1], skew.row[2]), 0.0f, 1e-6f);
  EXPECT_NEAR(det3(skew), 1.0f, 1e-5f);
  // Row 2 keeps its direction and is only normalised, so it is the row the others are built
  // around.
  expectVecNear(skew.row[2], elVec3(0, 0.1f, 3).normalised(), 1e-7f);
  EXPECT_EQ(skew.row[3], elVec3(7, 8, 9));
}

TEST(Matrix43, OrthonormaliseFourGivesEachMatrixBitForBit) {
  const float nan = std::nanf(""), inf = INFINITY;
  // Skews, the zero rule on each row (exactly zero, within the epsilon, just
  // past it), rows 1 and 2 parallel (zero cross product), denormals, squares
  // that overflow, and non-finite rows.
  const elMatrix43 cases[] = {
      elMatrix43(elVec3(1, 0.2f, 0), elVec3(0.3f, 2, 0.1f), elVec3(0, 0.1f, 3), elVec3(7, 8, 9)),
      elMatrix43(elVec3(0.9f, -0.1f, 0.3f), elVec3(-0.2f, 1.1f, 0.05f), elVec3(0.31f, 0.02f, 0.97f), elVec3(1, 2, 3)),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(1e-6f, -1e-6f, 1e-6f), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1.1e-6f), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 0, 2), elVec3(0, 0, 5), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 1e-7f, 0), elVec3(0, 0, 1), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(1e-40f, 1, 0), elVec3(0, 2e-40f, 1), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 3e20f, 0), elVec3(0, 0, 2e20f), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(nan, 0, 1), elVec3()),
      elMatrix43(elVec3(1, 0, 0), elVec3(inf, 1, 0), elVec3(0, 0, 1), elVec3()),
      elMatrix43(elVec3(-0.0f, 0, 0), elVec3(-0.0f, -1, -0.0f), elVec3(-0.0f, -0.0f, -4), elVec3(-1, -2, -3)),
  };
  // n is 12. Because 5 and 12 share no factor, (first + i*5) % n sends every case through every
  // lane as first runs from 0 to 11.
  const size_t n = sizeof(cases) / sizeof(cases[0]);
  // Every case in every lane, beside different neighbours.
  for (size_t first = 0; first < n; ++first) {
    elMatrix43 four[4], one[4];
    elMatrix43* lanes[4];
    for (size_t i = 0; i < 4; ++i) {
      // The chained assignment puts the same case in both arrays: one goes through the
      // four-at-once path, the other through the single path.
      four[i] = one[i] = cases[(first + i * 5) % n];
      one[i].orthonormalise();
      lanes[i] = &four[i];
    }
    // Takes four pointers and rewrites each pointed-to matrix in place.
    elMatrix43::orthonormaliseFour(lanes);
    // memcmp compares raw bytes, so NaN bit patterns and the sign of zero must match too.
    // EXPECT_EQ on floats could not check this, since NaN never equals NaN.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(std::memcmp(&four[i], &one[i], sizeof(elMatrix43)), 0) << "case " << (first + i * 5) % n << " lane " << i;
  }
}

TEST(Matrix43, ScaleHelpers) {
  elMatrix43 m = make(0.5f, 0.1f, 0.2f, {1, 2, 3});
  m.scaleAxes(2, 3, 4);
  expectVecNear(m.getAxisLengths(), elVec3(2, 3, 4), 1e-6f);
  m.setAxisScale(5, 6, 7);
  // setAxisScale sets absolute lengths, so the earlier (2,3,4) scale does not multiply into
  // (5,6,7).
  expectVecNear(m.getAxisLengths(), elVec3(5, 6, 7), 1e-5f);
  // Returns unit axes with a zero translation and leaves m unchanged.
  const elMatrix43 r = m.rotationOnly();
  expectVecNear(r.getAxisLengths(), elVec3(1, 1, 1), 1e-6f);
  EXPECT_EQ(r.row[3], elVec3());
  elMatrix43 z(elVec3(), elVec3(0, 2, 0), elVec3(), elVec3());
  // Traced: row 0 is zero, so it takes (0,0,1) scaled to 3. Row 1, (0,2,0), is rescaled to length
  // 3.
  z.setAxisScale(3, 3, 3);  // zero rows take (0, 0, 1) by the zero rule
  EXPECT_EQ(z.row[0], elVec3(0, 0, 3));
  EXPECT_EQ(z.row[1], elVec3(0, 3, 0));

  elMatrix43 t(elVec3(0, 0, 1), elVec3(0, 2, 0), elVec3(-1, 0, 0), elVec3(10, 0, 0));
  // The offset goes through the axis rows: (0,0,1) + (0,2,0) + (-1,0,0) = (-1,2,1). Added to
  // (10,0,0), that gives (9,2,1).
  t.translateLocal(elVec3(1, 1, 1));
  EXPECT_EQ(t.row[3], elVec3(9, 2, 1));
}

TEST(Matrix43, InterpolateEndsOrthonormalAndScale) {
  const elMatrix43 a = make(0.1f, 0.2f, 0.3f, {0, 0, 0});
  const elMatrix43 b = make(1.4f, -0.5f, 0.9f, {10, -4, 2});
  expectMatrixNear(elMatrix43::interpolate(a, b, 0.0f), a, 1e-5f, "t = 0");
  expectMatrixNear(elMatrix43::interpolate(a, b, 1.0f), b, 1e-5f, "t = 1");
  const elMatrix43 mid = elMatrix43::interpolate(a, b, 0.5f);
  // Midway between two rotations, the axes must stay unit length and orthogonal rather than
  // shrinking as a plain blend would.
  expectVecNear(mid.getAxisLengths(), elVec3(1, 1, 1), 1e-5f);
  EXPECT_NEAR(elVec3::dot(mid.row[0], mid.row[1]), 0.0f, 1e-6f);
  EXPECT_NEAR(elVec3::dot(mid.row[0], mid.row[2]), 0.0f, 1e-6f);
  EXPECT_NEAR(elVec3::dot(mid.row[1], mid.row[2]), 0.0f, 1e-6f);
  // The translation is blended linearly: half of (10,-4,2) is (5,-2,1).
  expectVecNear(mid.row[3], elVec3(5, -2, 1), 1e-6f);

  // X axis scaled by 2 against scale 1: one uniform scale from the X axes.
  elMatrix43 s2;
  s2.scaleAxes(2, 1, 1);
  const elMatrix43 half = elMatrix43::interpolate(s2, elMatrix43(), 0.5f);
  // X axis lengths of 2 and 1 blend to 1.5, and that single value is applied to all three axes.
  expectVecNear(half.getAxisLengths(), elVec3(1.5f, 1.5f, 1.5f), 1e-6f);

  // A mirrored pair stays mirrored.
  const elMatrix43 ma(elVec3(-1, 0, 0), elVec3(0, 1, 0), elVec3(0, 0, 1), elVec3());
  elMatrix43 mb = ma;
  mb.rotateWorldY(0.5f);
  // Both ends have a negative determinant, so the blend must not flip back to a proper rotation.
  EXPECT_LT(det3(elMatrix43::interpolate(ma, mb, 0.5f)), 0.0f);
}

TEST(Matrix43, Matrix34RelayoutRoundTrips) {
  elMatrix43 m(elVec3(1, 2, 3), elVec3(4, 5, 6), elVec3(7, 8, 9), elVec3(10, 11, 12));
  const elMatrix43 orig = m;
  // The twelve floats are rewritten in place as the transpose; fromMatrix34 undoes the relayout
  // exactly.
  m.toMatrix34();
  // Three rows of four: (1 4 7 10) (2 5 8 11) (3 6 9 12), read as twelve floats.
  EXPECT_EQ(m, elMatrix43(elVec3(1, 4, 7), elVec3(10, 2, 5), elVec3(8, 11, 3), elVec3(6, 9, 12)));
  m.fromMatrix34();
  EXPECT_EQ(m, orig);
}

TEST(Quat, Normalise) {
  struct Case {
    const char* what;
    elQuat in;
    elQuat want;
  };
  // Traced: (1,1,1,1) has length 2, so each part becomes 0.5. A length of 0.0005 gives all zeros
  // instead of identity.
  const Case cases[] = {
      {"near zero becomes all zeros, not identity", {0, 0, 0, 0.0005f}, {0, 0, 0, 0}},
      {"scaled", {0, 0, 0, 2}, {0, 0, 0, 1}},
      {"general", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"within 1e-6 of unit is left as is", {0, 0, 0, 1.0000004f}, {0, 0, 0, 1.0000004f}},
  };
  for (const Case& c : cases) {
    elQuat q = c.in;
    q.normalise();
    EXPECT_NEAR(q.x, c.want.x, 1e-7f) << c.what;
    EXPECT_NEAR(q.y, c.want.y, 1e-7f) << c.what;
    EXPECT_NEAR(q.z, c.want.z, 1e-7f) << c.what;
    EXPECT_NEAR(q.w, c.want.w, 1e-7f) << c.what;
  }
  elQuat exact(0, 0, 0, 1.0000004f);
  exact.normalise();
  // An exact comparison shows a length within 1e-6 of 1 is not rescaled at all.
  EXPECT_EQ(exact.w, 1.0000004f);
}

TEST(Quat, MatrixIsTransposeOfAxisAngleMatrix) {
  const elVec3 axes[] = {elVec3(1, 0, 0), elVec3(0, 1, 0), elVec3(0.3f, -0.5f, 0.8f).normalised()};
  const float angles[] = {0.0f, 0.4f, -1.7f, 3.0f};
  for (const elVec3& u : axes) {
    for (float angle : angles) {
      elQuat q;
      q.setAxisAngle(u, angle);
      elMatrix43 fromQuat;
      fromQuat.row[3] = elVec3(1, 2, 3);
      elQuat::toMatrix(q, fromQuat);
      EXPECT_EQ(fromQuat.row[3], elVec3(1, 2, 3));  // translation untouched
      elMatrix43 axisAngle;
      axisAngle.setRotationAxisAngle(u, angle);
      // The quaternion's matrix is the transpose of the axis-angle matrix, which for a rotation is
      // its inverse.
      axisAngle.transposeRotation();
      axisAngle.row[3] = elVec3(1, 2, 3);
      expectMatrixNear(fromQuat, axisAngle, 1e-6f);
      // Round trip: the quaternion's matrix undoes the axis-angle matrix.
      elMatrix43 forward;
      forward.setRotationAxisAngle(u, angle);
      elMatrix43 back;
      elQuat::toMatrix(q, back);
      // Because toMatrix gives the inverse rotation, multiplying it with the axis-angle matrix
      // must give the identity.
      expectMatrixNear(back * forward, elMatrix43(), 1e-6f);
      // q and -q are the same rotation.
      elMatrix43 neg;
      elQuat::toMatrix(elQuat(-q.x, -q.y, -q.z, -q.w), neg);
      // Each matrix entry uses a product of two quaternion parts, so negating all four parts
      // cancels out.
      expectMatrixNear(neg, back, 1e-7f);
    }
  }
}

TEST(Quat, Slerp) {
  elQuat a, b;
  a.setAxisAngle(elVec3(0, 0, 1), 0.0f);
  b.setAxisAngle(elVec3(0, 0, 1), 2.0f);
  elQuat out;
  // Only this call's return value is checked; the later calls reuse out without checking theirs.
  ASSERT_TRUE(elQuat::slerp(a, b, 0.0f, out));
  EXPECT_NEAR(out.w, a.w, 1e-6f);
  elQuat::slerp(a, b, 1.0f, out);
  EXPECT_NEAR(out.z, b.z, 1e-6f);
  EXPECT_NEAR(out.w, b.w, 1e-6f);
  elQuat::slerp(a, b, 0.25f, out);
  elQuat want;
  // A quarter of the way from angle 0 to angle 2 about Z is angle 0.5.
  want.setAxisAngle(elVec3(0, 0, 1), 0.5f);
  EXPECT_NEAR(out.z, want.z, 1e-6f);
  EXPECT_NEAR(out.w, want.w, 1e-6f);

  // The shorter arc: the negated target gives the same result.
  elQuat negB(-b.x, -b.y, -b.z, -b.w), out2;
  // With the negated target, slerp takes the shorter arc and must give the same quaternion.
  elQuat::slerp(a, negB, 0.25f, out2);
  EXPECT_NEAR(out2.z, out.z, 1e-6f);
  EXPECT_NEAR(out2.w, out.w, 1e-6f);

  // Close quaternions (dot 0.95) take the linear weights, not renormalised.
  const elQuat p(0, 0, 0, 1);
  const elQuat q(0, 0, 0.3122499f, 0.95f);
  // q is unit length: 0.3122499² + 0.95² is about 0.0975 + 0.9025 = 1.
  ASSERT_NEAR(elQuat::dot(p, q), 0.95f, 1e-7f);
  elQuat::slerp(p, q, 0.5f, out);
  // The result (0,0,0.156125,0.975) has length about sqrt(0.975) ≈ 0.987. Exact equality proves
  // slerp returns the plain weighted sum without normalising it.
  EXPECT_EQ(out, elQuat(0 * 0.5f + 0 * 0.5f, 0, 0.3122499f * 0.5f, 1 * 0.5f + 0.95f * 0.5f));
}

}  // namespace
