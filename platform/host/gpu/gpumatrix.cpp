/*
 * Implements the row-vector matrix math declared alongside it. Points are transformed as p x M, so
 * matrixMultiply(a, b) applies a first and vec4Transform applies a matrix to a point.
 * matrixLookAtRH builds a view matrix from the anonymous vector helpers, and the two projection
 * builders give clip-space matrices whose depth runs from 0 to 1. These compose with
 * matrixMultiply. matrixInverse stands alone, works in double precision and leaves its output
 * alone on failure; no function keeps state.
 */
#include "platform/host/gpu/gpumatrix.h"

#include <cmath>

namespace hostgpu {

namespace {

Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero-length vector is returned unchanged instead of being divided by zero. Degenerate look-at
// input (eye equal to at, or up parallel to the view direction) therefore yields zero axes rather
// than NaNs.
Vector3 normalise(const Vector3& v) {
    float len = std::sqrt(dot(v, v));
    if (len == 0.0f) return v;
    return {v.x / len, v.y / len, v.z / len};
}

}  // namespace

// Built from zero() because Matrix has no member initialisers; only the four diagonal elements are
// then set.
Matrix Matrix::identity() {
    Matrix r = zero();
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

// Writes every element explicitly, because a plain Matrix r is otherwise left uninitialised.
Matrix Matrix::zero() {
    Matrix r;
    for (auto& row : r.m)
        for (float& e : row) e = 0.0f;
    return r;
}

// Exact elementwise float comparison with no tolerance. A NaN element makes a matrix unequal even
// to itself, while -0.0 and 0.0 compare equal.
bool Matrix::operator==(const Matrix& o) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j]) return false;
    return true;
}

// The camera axes x, y and z go in columns 0 to 2 because points are row vectors. The translation
// row holds minus each axis dotted with the eye, so the eye lands at the origin. Example: eye (0,
// 0, 5), at (0, 0, 0) and up (0, 1, 0) give z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0) and
// translation (0, 0, -5). The target then maps to (0, 0, -5), straight down -z.
Matrix matrixLookAtRH(const Vector3& eye, const Vector3& at, const Vector3& up) {
    // Right-handed: view-space z points from the target back to the eye.
    const Vector3 z = normalise(sub(eye, at));
    const Vector3 x = normalise(cross(up, z));
    // z and x are already unit length and perpendicular, so their cross product needs no
    // normalising.
    const Vector3 y = cross(z, x);
    Matrix r = Matrix::identity();
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
    r.m[3][0] = -dot(x, eye);
    r.m[3][1] = -dot(y, eye);
    r.m[3][2] = -dot(z, eye);
    return r;
}

// _34 = -1 makes the output w equal -z, the distance in front of the camera. With near 1 and far
// 100, _33 and _43 are both 100 / -99. A point at z = -1 gives z' = 0 and w' = 1, so depth 0; a
// point at z = -100 gives z' = 100 and w' = 100, so depth 1. A fovY of 90 degrees gives yScale 1,
// and near equal to far divides by zero.
Matrix matrixPerspectiveFovRH(float fovY, float aspect, float nearPlane, float farPlane) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix r = Matrix::zero();
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    r.m[2][2] = farPlane / (nearPlane - farPlane);
    r.m[2][3] = -1.0f;
    r.m[3][2] = nearPlane * farPlane / (nearPlane - farPlane);
    return r;
}

// Starts from identity so that w stays 1 and no perspective divide takes place. 2 / width maps x
// from -width/2..width/2 to -1..1. With near 1 and far 11, _33 and _43 are both -0.1, so z = -1
// goes to depth 0 and z = -11 to depth 1.
Matrix matrixOrthoRH(float width, float height, float nearPlane, float farPlane) {
    Matrix r = Matrix::identity();
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (nearPlane - farPlane);
    r.m[3][2] = nearPlane / (nearPlane - farPlane);
    return r;
}

// Element [i][j] is row i of a dotted with column j of b, and every element of the uninitialised r
// is written. Because r is a local, a or b may be the same object the caller assigns the result
// to.
Matrix matrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// inv is filled with the adjugate (the transposed cofactors), row-major like a. The determinant
// then comes from expanding along row 0 against inv[0], inv[4], inv[8] and inv[12], and it is
// reported even when the call fails. Only an exactly zero or non-finite determinant fails, so a
// nearly singular matrix inverts to very large elements.
bool matrixInverse(const Matrix& in, Matrix& out, float* determinant) {
    // Cofactor expansion over 2x2 sub-determinants, in double precision so a
    // badly conditioned matrix is judged by its true determinant.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = in.m[i / 4][i % 4];
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant) *determinant = static_cast<float>(det);
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double s = 1.0 / det;
    for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = static_cast<float>(inv[i] * s);
    return true;
}

// Row vector times matrix: w = 1 picks up the translation row m[3], while w = 0, as used for
// directions, ignores it.
Vector4 vec4Transform(const Vector4& v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

}  // namespace hostgpu
