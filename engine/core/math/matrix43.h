#pragma once
// elMatrix43: 4x3 affine transform, four rows of three floats.
//
// Rows 0, 1 and 2 are the images of the X, Y and Z axes (rotation and scale),
// row 3 is the translation. Vectors are row vectors: a point p maps to
// p.x*row0 + p.y*row1 + p.z*row2 + row3, and "first A, then B" is the row
// product A x B. Rotations are left-handed and follow the row-vector formulas
// of the Direct3D 9 helper library (RotationX/Y/Z, RotationAxis,
// RotationYawPitchRoll); with +Y up and +Z forward, row 0 of a look-at
// transform is up x forward, the right-hand side. The graphics layer relies on
// these conventions, so every rotation formula lives here.
//
// The "three rows of four" form holds the same twelve floats transposed: its
// row j is (row0[j], row1[j], row2[j], row3[j]).

#include "engine/core/math/vec.h"

class elMatrix43 {
 public:
  elVec3 row[4];

  // Identity rows and zero translation.
  elMatrix43() { setIdentity(); }
  elMatrix43(const elVec3& r0, const elVec3& r1, const elVec3& r2, const elVec3& r3) {
    row[0] = r0;
    row[1] = r1;
    row[2] = r2;
    row[3] = r3;
  }

  const elVec3& translation() const { return row[3]; }
  void setTranslation(const elVec3& t) { row[3] = t; }

  void setIdentity();
  // Pure rotations with zero translation (c = cos a, s = sin a).
  void setRotationX(float a);  // rows (1,0,0), (0,c,s), (0,-s,c)
  void setRotationY(float a);  // rows (c,0,-s), (0,1,0), (s,0,c)
  void setRotationZ(float a);  // rows (c,s,0), (-s,c,0), (0,0,1)
  // Rotation about the unit axis u from the sine and cosine of the angle.
  void setAxisAngle(const elVec3& u, float s, float c);
  void setRotationAxisAngle(const elVec3& u, float angle);
  // Roll about Z first, then pitch about X, then yaw about Y (Rz x Rx x Ry).
  void setYawPitchRoll(float yaw, float pitch, float roll);
  // row2 = forward, row0 = up x row2 (both normalised with the zero rule),
  // row1 = row2 x row0; translation kept.
  void setLookDirection(const elVec3& forward, const elVec3& up);
  void setPositionAndLookDirection(const elVec3& position, const elVec3& forward, const elVec3& up);
  // row2 normalised, row0 = row1 x row2 normalised, row1 = row2 x row0.
  void orthonormalise();
  // orthonormalise() of four distinct matrices at once: the same float
  // operations lane by lane (four-wide where the processor has SSE), so each
  // comes out bit for bit as orthonormalise() leaves it.
  static void orthonormaliseFour(elMatrix43* const matrices[4]);

  // Turns about the matrix's own axes (R x M); translation kept.
  void rotateLocalX(float a);
  void rotateLocalY(float a);
  void rotateLocalZ(float a);
  // Turns every axis row about the world Y axis; translation kept.
  void rotateWorldY(float a);
  // The 3x3 part becomes M3 x R3 for the rotation about unit axis u.
  void rotateAboutAxis(const elVec3& u, float angle);
  // rotateAboutAxis about the matrix's own row 0, 1 or 2 (normalised unchecked).
  void rotateAboutOwnXAxis(float a);
  void rotateAboutOwnYAxis(float a);
  void rotateAboutOwnZAxis(float a);
  // Axis = v's direction (zero rule), angle = length(v).
  void rotateByVector(const elVec3& v);
  // The same rotation about a pivot given in this matrix's own space.
  void rotateByVectorAboutPoint(const elVec3& v, const elVec3& localPoint);

  void scaleAxes(float sx, float sy, float sz);
  // Normalises the axis rows (zero rule), then scales them.
  void setAxisScale(float sx, float sy, float sz);
  elVec3 getAxisLengths() const;
  // A copy with normalised axis rows (zero rule) and zero translation.
  elMatrix43 rotationOnly() const;
  // Moves the translation by v given in this matrix's own axes.
  void translateLocal(const elVec3& v);

  // On A: B becomes B followed by A (B x A), translation included. Works
  // from a copy of A, so a matrix may be applied to itself. Inline: it is the
  // inner step of every transform chain.
  void applyTo(elMatrix43& b) const {
    const elMatrix43 a = *this;
    for (int i = 0; i < 3; ++i) b.row[i] = a.row[0] * b.row[i].x + a.row[1] * b.row[i].y + a.row[2] * b.row[i].z;
    b.row[3] = a.row[0] * b.row[3].x + a.row[1] * b.row[3].y + a.row[2] * b.row[3].z + a.row[3];
  }
  // The same for B's axis rows only; B's translation kept.
  void applyRotationTo(elMatrix43& b) const;
  // A copy of B followed by this (B x A); B is unchanged. Note the order:
  // a * b means "b, then a".
  elMatrix43 applyToCopy(const elMatrix43& b) const {
    elMatrix43 out = b;
    applyTo(out);
    return out;
  }
  elMatrix43 operator*(const elMatrix43& b) const { return applyToCopy(b); }

  void transposeRotation();
  // Inverse of a rotation plus translation.
  void invertRigid();
  // General affine inverse in place. A degenerate matrix (every axis shorter
  // than 0.0001, or a near-zero determinant after scaling the longest axis to
  // 1) becomes the identity and the result is false.
  bool invert();

  // A transform between a (t = 0) and b (t = 1): linear translation,
  // re-orthonormalised axes and one uniform scale taken from the X axes.
  static elMatrix43 interpolate(const elMatrix43& a, const elMatrix43& b, float t);

  // In-place re-layout between four rows of three and three rows of four.
  void toMatrix34();
  void fromMatrix34();

  // Exact comparison of all twelve floats.
  bool operator==(const elMatrix43& o) const {
    return row[0] == o.row[0] && row[1] == o.row[1] && row[2] == o.row[2] && row[3] == o.row[3];
  }
  bool operator!=(const elMatrix43& o) const { return !(*this == o); }
};

static_assert(sizeof(elMatrix43) == 48);

// A transform at eye whose forward row is the normalised direction from eye to
// lookAt (zero rule), with right and up rows from setLookDirection with the
// given up.
void matrix43LookAt(const elVec3& lookAt, const elVec3& eye, elMatrix43& out, const elVec3& up);
