/*
 * Implements the elMatrix43 transforms and the elVec3 products with them. Constructors fill the
 * four rows from angles, axes or directions. Editing methods rotate, scale, translate or
 * re-orthonormalise the rows in place, and the inverse, interpolation and re-layout methods
 * rebuild all twelve floats. Several in-place methods copy the rows they still need first, because
 * each new row is computed from old rows of the same object. orthonormaliseFour has an SSE2 path
 * that packs one row of four matrices into three registers, and a fallback that calls
 * orthonormalise on each matrix.
 */
#include "engine/core/math/matrix43.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- vectors through transforms ----

void elVec3::rotateBy(const elMatrix43& m) { *this = rotatedBy(m); }

// A row-vector product with the 3x3 part only, so directions ignore the translation; for example x
// = (1,0,0) returns row[0].
elVec3 elVec3::rotatedBy(const elMatrix43& m) const {
  return m.row[0] * x + m.row[1] * y + m.row[2] * z;
}

void elVec3::transformBy(const elMatrix43& m) { *this = transformedBy(m); }

elVec3 elVec3::transformedBy(const elMatrix43& m) const {
  // The same sum as rotatedBy plus row[3], so points pick up the translation.
  return m.row[0] * x + m.row[1] * y + m.row[2] * z + m.row[3];
}

elVec3& elVec3::operator*=(const elMatrix43& m) {
  const elVec3 tmp = transformedBy(m);
  *this = tmp;
  return *this;
}

// ---- construction ----

void elMatrix43::setIdentity() {
  row[0] = elVec3(1.0f, 0.0f, 0.0f);
  row[1] = elVec3(0.0f, 1.0f, 0.0f);
  row[2] = elVec3(0.0f, 0.0f, 1.0f);
  row[3] = elVec3(0.0f, 0.0f, 0.0f);
}

// Each elemental rotation sets row[3] to elVec3(), which replaces any translation the matrix had.
void elMatrix43::setRotationX(float a) {
  const float c = mathCos(a), s = mathSin(a);
  row[0] = elVec3(1.0f, 0.0f, 0.0f);
  row[1] = elVec3(0.0f, c, s);
  row[2] = elVec3(0.0f, -s, c);
  row[3] = elVec3();
}

// For example a = 90 degrees gives c = 0 and s = 1, so the rows are (0,0,-1), (0,1,0), (1,0,0) and
// +Z maps to +X.
void elMatrix43::setRotationY(float a) {
  const float c = mathCos(a), s = mathSin(a);
  row[0] = elVec3(c, 0.0f, -s);
  row[1] = elVec3(0.0f, 1.0f, 0.0f);
  row[2] = elVec3(s, 0.0f, c);
  row[3] = elVec3();
}

void elMatrix43::setRotationZ(float a) {
  const float c = mathCos(a), s = mathSin(a);
  row[0] = elVec3(c, s, 0.0f);
  row[1] = elVec3(-s, c, 0.0f);
  row[2] = elVec3(0.0f, 0.0f, 1.0f);
  row[3] = elVec3();
}

// u must already have unit length, and s and c are used as given, not checked to be a sine and
// cosine pair. For example u = (0,0,1) reduces the rows to (c,s,0), (-s,c,0), (0,0,1), the same as
// setRotationZ.
void elMatrix43::setAxisAngle(const elVec3& u, float s, float c) {
  const float k = 1.0f - c;
  row[0] = elVec3(c + u.x * u.x * k, u.x * u.y * k + u.z * s, u.x * u.z * k - u.y * s);
  row[1] = elVec3(u.x * u.y * k - u.z * s, c + u.y * u.y * k, u.y * u.z * k + u.x * s);
  row[2] = elVec3(u.x * u.z * k + u.y * s, u.y * u.z * k - u.x * s, c + u.z * u.z * k);
  row[3] = elVec3();
}

void elMatrix43::setRotationAxisAngle(const elVec3& u, float angle) {
  setAxisAngle(u, mathSin(angle), mathCos(angle));
}

void elMatrix43::setYawPitchRoll(float yaw, float pitch, float roll) {
  const float cy = mathCos(yaw), sy = mathSin(yaw);
  const float cp = mathCos(pitch), sp = mathSin(pitch);
  const float cr = mathCos(roll), sr = mathSin(roll);
  // With all three angles zero, every sine is 0 and every cosine is 1, which gives the identity
  // rows; yaw alone reproduces setRotationY(yaw).
  row[0] = elVec3(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy);
  row[1] = elVec3(cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy);
  row[2] = elVec3(cp * sy, -sp, cp * cy);
  row[3] = elVec3();
}

void elMatrix43::setLookDirection(const elVec3& forward, const elVec3& up) {
  // row[2] is set first because row[0] is built from it. row[1] needs no normalising when row[2]
  // and row[0] are unit and perpendicular. row[3] is left as it was.
  row[2] = forward.normalised();
  row[0] = elVec3::cross(up, row[2]).normalised();
  row[1] = elVec3::cross(row[2], row[0]);
}

void elMatrix43::setPositionAndLookDirection(const elVec3& position, const elVec3& forward,
                                             const elVec3& up) {
  setLookDirection(forward, up);
  row[3] = position;
}

void elMatrix43::orthonormalise() {
  // row[2] keeps its direction and row[1] only supplies the plane, while the old row[0] is
  // discarded. The order matters because each cross product uses rows already rebuilt. The
  // translation is untouched.
  row[2].normalise();
  row[0] = elVec3::cross(row[1], row[2]).normalised();
  row[1] = elVec3::cross(row[2], row[0]);
}

#if defined(__SSE2__)
namespace {

// Three components of four vectors, one register each.
struct elFourVectors {
  __m128 x, y, z;
};

// Gathers row r of the four matrices into structure-of-arrays form: lane i of x, y and z comes
// from matrices[i].
elFourVectors fourRows(elMatrix43* const m[4], int r) {
  return {_mm_setr_ps(m[0]->row[r].x, m[1]->row[r].x, m[2]->row[r].x, m[3]->row[r].x),
          _mm_setr_ps(m[0]->row[r].y, m[1]->row[r].y, m[2]->row[r].y, m[3]->row[r].y),
          _mm_setr_ps(m[0]->row[r].z, m[1]->row[r].z, m[2]->row[r].z, m[3]->row[r].z)};
}

void storeFourRows(elMatrix43* const m[4], int r, const elFourVectors& v) {
  // _mm_store_ps needs 16-byte aligned destinations, hence alignas; the lanes are then scattered
  // back into row r of each matrix.
  alignas(16) float x[4], y[4], z[4];
  _mm_store_ps(x, v.x);
  _mm_store_ps(y, v.y);
  _mm_store_ps(z, v.z);
  for (int i = 0; i < 4; ++i) m[i]->row[r] = elVec3(x[i], y[i], z[i]);
}

elFourVectors fourCross(const elFourVectors& a, const elFourVectors& b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)), _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

// elVec3::normalise with its zero rule: a vector whose every component is
// within kFloatEpsilon of zero (an ordered compare, so NaN is not zero)
// becomes (0, 0, 1); the others are scaled by 1 / sqrt((x*x + y*y) + z*z),
// the correctly rounded square root as the scalar form takes it.
elFourVectors fourNormalised(const elFourVectors& v) {
  // And-ing with 0x7fffffff clears each lane's sign bit, so the compares below test absolute
  // values.
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 eps = _mm_set1_ps(kFloatEpsilon);
  const __m128 zero = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(_mm_and_ps(v.x, magnitude), eps),
                                            _mm_cmple_ps(_mm_and_ps(v.y, magnitude), eps)),
                                 _mm_cmple_ps(_mm_and_ps(v.z, magnitude), eps));
  const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
  // For a zero lane this is 1/sqrt(0), which is infinity, and the products below may be NaN, but
  // the mask discards those lanes.
  const __m128 k = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(squared));
  const __m128 one = _mm_set1_ps(1.0f);
  // andnot forces x and y to 0 in masked lanes, and z takes 1.0 there, giving (0,0,1).
  return {_mm_andnot_ps(zero, _mm_mul_ps(v.x, k)), _mm_andnot_ps(zero, _mm_mul_ps(v.y, k)),
          _mm_or_ps(_mm_and_ps(zero, one), _mm_andnot_ps(zero, _mm_mul_ps(v.z, k)))};
}

}  // namespace

void elMatrix43::orthonormaliseFour(elMatrix43* const matrices[4]) {
  // The order matches orthonormalise: row 2, then row 0 from the old row 1 and the new row 2, then
  // row 1. All three are computed before any store.
  const elFourVectors r2 = fourNormalised(fourRows(matrices, 2));
  const elFourVectors r0 = fourNormalised(fourCross(fourRows(matrices, 1), r2));
  const elFourVectors r1 = fourCross(r2, r0);
  storeFourRows(matrices, 0, r0);
  storeFourRows(matrices, 1, r1);
  storeFourRows(matrices, 2, r2);
}
#else
void elMatrix43::orthonormaliseFour(elMatrix43* const matrices[4]) {
  for (int i = 0; i < 4; ++i) matrices[i]->orthonormalise();
}
#endif

// ---- rotations of an existing transform ----

void elMatrix43::rotateLocalX(float a) {
  const float c = mathCos(a), s = mathSin(a);
  // Both rows are copied because row[1] is overwritten before row[2] is computed from it. Only
  // rows 1 and 2 mix, so row[0] and the translation stay as they were.
  const elVec3 r1 = row[1], r2 = row[2];
  row[1] = r1 * c + r2 * s;
  row[2] = r2 * c - r1 * s;
}

void elMatrix43::rotateLocalY(float a) {
  const float c = mathCos(a), s = mathSin(a);
  const elVec3 r0 = row[0], r2 = row[2];
  row[0] = r0 * c - r2 * s;
  row[2] = r0 * s + r2 * c;
}

void elMatrix43::rotateLocalZ(float a) {
  const float c = mathCos(a), s = mathSin(a);
  const elVec3 r0 = row[0], r1 = row[1];
  row[0] = r0 * c + r1 * s;
  row[1] = r1 * c - r0 * s;
}

void elMatrix43::rotateWorldY(float a) {
  const float c = mathCos(a), s = mathSin(a);
  for (int i = 0; i < 3; ++i) {
    const elVec3 r = row[i];
    // Each row r becomes r times the Y rotation; for example a = 90 degrees maps (1,0,0) to
    // (0,0,-1), the x row of setRotationY.
    row[i] = elVec3(r.x * c + r.z * s, r.y, r.z * c - r.x * s);
  }
}

void elMatrix43::rotateAboutAxis(const elVec3& u, float angle) {
  elMatrix43 r;
  r.setAxisAngle(u, mathSin(angle), mathCos(angle));
  // applyRotationTo replaces each axis row M_i with M_i x R and leaves row[3] alone.
  r.applyRotationTo(*this);
}

void elMatrix43::rotateAboutOwnXAxis(float a) { rotateAboutAxis(row[0].normalisedUnchecked(), a); }
void elMatrix43::rotateAboutOwnYAxis(float a) { rotateAboutAxis(row[1].normalisedUnchecked(), a); }
void elMatrix43::rotateAboutOwnZAxis(float a) { rotateAboutAxis(row[2].normalisedUnchecked(), a); }

// A zero v gives angle 0, so the zero-rule axis (0,0,1) changes nothing: setAxisAngle then yields
// identity rows.
void elMatrix43::rotateByVector(const elVec3& v) { rotateAboutAxis(v.normalised(), v.length()); }

void elMatrix43::rotateByVectorAboutPoint(const elVec3& v, const elVec3& localPoint) {
  const float angle = v.length();
  elMatrix43 r;
  r.setAxisAngle(v.normalised(), mathSin(angle), mathCos(angle));
  // The pivot is taken into world space. Subtracting it before applying r and adding it back
  // afterwards makes r turn the translation about that point instead of the origin. applyToCopy
  // returns *this x r, and r has zero translation.
  const elVec3 pivot = localPoint.transformedBy(*this);
  row[3] -= pivot;
  *this = r.applyToCopy(*this);
  row[3] += pivot;
}

// ---- scale ----

void elMatrix43::scaleAxes(float sx, float sy, float sz) {
  row[0] *= sx;
  row[1] *= sy;
  row[2] *= sz;
}

void elMatrix43::setAxisScale(float sx, float sy, float sz) {
  // A zero-length axis row normalises to (0,0,1) before scaling, so setAxisScale(2,2,2) turns a
  // zero row[0] into (0,0,2).
  row[0].normalise();
  row[1].normalise();
  row[2].normalise();
  scaleAxes(sx, sy, sz);
}

elVec3 elMatrix43::getAxisLengths() const {
  return elVec3(row[0].length(), row[1].length(), row[2].length());
}

elMatrix43 elMatrix43::rotationOnly() const {
  return elMatrix43(row[0].normalised(), row[1].normalised(), row[2].normalised(), elVec3());
}

void elMatrix43::translateLocal(const elVec3& v) {
  // v.x = 1 moves the translation by row[0], so the step grows with the matrix's own axis lengths.
  row[3] += row[0] * v.x + row[1] * v.y + row[2] * v.z;
}

// ---- composition ----

// Works from a copy of A, so a matrix may be applied to itself.
void elMatrix43::applyRotationTo(elMatrix43& b) const {
  // Each rotatedBy call reads all three of a's axis rows. Without the copy, when b is *this, the
  // computation of row[1] would see row[0] already replaced.
  const elMatrix43 a = *this;
  for (int i = 0; i < 3; ++i) b.row[i] = b.row[i].rotatedBy(a);
}

// ---- inverses ----

void elMatrix43::transposeRotation() {
  // Swaps the three off-diagonal pairs; row[3] is not touched.
  float t = row[0].y;
  row[0].y = row[1].x;
  row[1].x = t;
  t = row[0].z;
  row[0].z = row[2].x;
  row[2].x = t;
  t = row[1].z;
  row[1].z = row[2].y;
  row[2].y = t;
}

void elMatrix43::invertRigid() {
  // The copy keeps the untransposed rows for the dot products below. For example, an identity
  // rotation with translation (1,2,3) gives row[3] = (-1,-2,-3). The result is an inverse only
  // when the 3x3 part is orthonormal.
  const elMatrix43 old = *this;
  transposeRotation();
  const elVec3& t = old.row[3];
  row[3] = elVec3(-elVec3::dot(t, old.row[0]), -elVec3::dot(t, old.row[1]),
                  -elVec3::dot(t, old.row[2]));
}

bool elMatrix43::invert() {
  // Only the longest axis is tested here, so a single zero axis among longer ones passes this
  // check and is caught by the determinant test instead.
  const float longest = maxFloat(maxFloat(row[0].lengthSquared(), row[1].lengthSquared()),
                                 row[2].lengthSquared());
  const float len = mathSqrt(longest);
  // Written so that a NaN length also counts as degenerate.
  if (!(len >= 0.0001f)) {
    setIdentity();
    return false;
  }
  const float k = 1.0f / len;
  // Scale so the longest axis has length 1 before the determinant is tested:
  // a uniformly large or small transform is not mistaken for a singular one.
  const float m00 = row[0].x * k, m01 = row[0].y * k, m02 = row[0].z * k;
  const float m10 = row[1].x * k, m11 = row[1].y * k, m12 = row[1].z * k;
  const float m20 = row[2].x * k, m21 = row[2].y * k, m22 = row[2].z * k;
  // c00, c01 and c02 are the cofactors of row 0; they are used both for the determinant and as
  // column 0 of the adjugate.
  const float c00 = m11 * m22 - m12 * m21;
  const float c01 = m12 * m20 - m10 * m22;
  const float c02 = m10 * m21 - m11 * m20;
  // For a uniform scale of 0.001, len is 0.001, the scaled m is the identity and det is 1.
  // Unscaled, the determinant would be 1e-9 and would fail the 0.00001 test.
  const float det = m00 * c00 + m01 * c01 + m02 * c02;
  if (!(std::fabs(det) >= 0.00001f)) {
    setIdentity();
    return false;
  }
  // The inverse of len*m is adj(m) / (det * len), hence f = k / det. For a uniform scale of 2, k =
  // 0.5 and det = 1, so the rows become 0.5 times the identity.
  const float f = k / det;
  const elVec3 t = row[3];
  row[0] = elVec3(c00 * f, (m02 * m21 - m01 * m22) * f, (m01 * m12 - m02 * m11) * f);
  row[1] = elVec3(c01 * f, (m00 * m22 - m02 * m20) * f, (m02 * m10 - m00 * m12) * f);
  row[2] = elVec3(c02 * f, (m01 * m20 - m00 * m21) * f, (m00 * m11 - m01 * m10) * f);
  // The inverse translation is -(t x the inverse 3x3), computed from the new rows, which is why t
  // was saved before they were written.
  row[3] = -(row[0] * t.x + row[1] * t.y + row[2] * t.z);
  return true;
}

// ---- interpolation ----

elMatrix43 elMatrix43::interpolate(const elMatrix43& a, const elMatrix43& b, float t) {
  const float sa = a.row[0].lengthSquared();
  const float sb = b.row[0].lengthSquared();
  // Scale is tracked only when either X axis's squared length fails floatIsOne; otherwise s stays
  // 1 and both square roots are skipped.
  const bool scaled = !(floatIsOne(sa) && floatIsOne(sb));
  float s = 1.0f;
  if (scaled) {
    const float la = mathSqrt(sa);
    // For example, X-axis lengths 1 and 3 at t = 0.5 give s = 2.
    s = la + t * (mathSqrt(sb) - la);
  }
  elMatrix43 m;
  for (int i = 0; i < 4; ++i) m.row[i] = elVec3::lerp(a.row[i], b.row[i], t);

  // Linearly blended rows are neither unit nor perpendicular. row2 fixes the direction, row1 is
  // made orthogonal to it, and row0 is rebuilt by a cross product.
  const elVec3 r2 = m.row[2].normalised();
  elVec3 r1 = m.row[1];
  r1.makeOrthogonalTo(r2);
  elVec3 r0 = elVec3::cross(r1, r2);
  // A mirrored pair of transforms stays mirrored.
  if (elVec3::dot(r0, m.row[0]) < 0.0f) r0 = -r0;
  elMatrix43 r(r0, r1, r2, m.row[3]);
  // The rebuilt axes drop any per-axis scale; the single uniform s taken from the X axes is
  // applied to all three rows.
  if (scaled) r.scaleAxes(s, s, s);
  return r;
}

// ---- re-layout ----

void elMatrix43::toMatrix34() {
  // Assigning f three floats at a time stores the twelve floats in memory order, so row[1] becomes
  // (old row3.x, old row0.y, old row1.y).
  const elMatrix43 m = *this;
  // Twelve floats in the order of three rows of four.
  const float f[12] = {m.row[0].x, m.row[1].x, m.row[2].x, m.row[3].x,
                       m.row[0].y, m.row[1].y, m.row[2].y, m.row[3].y,
                       m.row[0].z, m.row[1].z, m.row[2].z, m.row[3].z};
  for (int i = 0; i < 4; ++i) row[i] = elVec3(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
}

void elMatrix43::fromMatrix34() {
  // Flattens the rows into memory order first, so the loop below reads the three-rows-of-four
  // layout, undoing toMatrix34. For example, the new row[0] is (f[0], f[4], f[8]).
  float f[12];
  for (int i = 0; i < 4; ++i) {
    f[i * 3] = row[i].x;
    f[i * 3 + 1] = row[i].y;
    f[i * 3 + 2] = row[i].z;
  }
  // f holds three rows of four: f[j * 4 + i] is element j of row i.
  for (int i = 0; i < 4; ++i) row[i] = elVec3(f[i], f[4 + i], f[8 + i]);
}

void matrix43LookAt(const elVec3& lookAt, const elVec3& eye, elMatrix43& out, const elVec3& up) {
  // lookAt - eye points from the eye toward the target. row[3] is set afterwards because
  // setLookDirection keeps the old translation.
  out.setLookDirection(lookAt - eye, up);
  out.row[3] = eye;
}
