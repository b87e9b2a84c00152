// Row-vector 4x4 matrices and the projection helpers the renderer calls: a
// point p maps to p x M, "first A, then B" is A x B, elements are m[row][col]
// (m[3] is the translation row). Views are right-handed: the camera looks
// down -z of view space, and depth runs 0 (near) to 1 (far).
#pragma once

#include <cstdint>

namespace hostgpu {

struct Matrix {
    float m[4][4];
    static Matrix identity();
    static Matrix zero();
    bool operator==(const Matrix& o) const;
};

struct Vector3 {
    float x, y, z;
};

struct Vector4 {
    float x, y, z, w;
};

// Right-handed look-at: eye looking at `at`, with `up` roughly up.
Matrix matrixLookAtRH(const Vector3& eye, const Vector3& at, const Vector3& up);
// Right-handed perspective from a vertical field of view in radians:
// _11 = yScale / aspect, _22 = yScale = 1 / tan(fov / 2), _33 = far / (near - far),
// _34 = -1, _43 = near * far / (near - far).
Matrix matrixPerspectiveFovRH(float fovY, float aspect, float nearPlane, float farPlane);
// Right-handed orthographic projection of the given view-volume width and height.
Matrix matrixOrthoRH(float width, float height, float nearPlane, float farPlane);
// a x b.
Matrix matrixMultiply(const Matrix& a, const Matrix& b);
// The inverse of m; false (and `out` untouched) when m is singular.
bool matrixInverse(const Matrix& m, Matrix& out, float* determinant = nullptr);
// (v, w) x m.
Vector4 vec4Transform(const Vector4& v, const Matrix& m);

}  // namespace hostgpu
