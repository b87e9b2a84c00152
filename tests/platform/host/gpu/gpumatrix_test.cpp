/*
 * Checks the host GPU matrix helpers against hand-worked numbers: the right-handed perspective,
 * look-at and orthographic builders, the order matrixMultiply composes in, and matrixInverse on
 * both invertible and singular input. Points go through vec4Transform as row vectors, so
 * translation sits in m[3][0..2].
 */
#include "platform/host/gpu/gpumatrix.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hostgpu;

namespace {

// Compares all sixteen elements and streams the row and column of any pair that differs by more
// than eps.
void expectNear(const Matrix& a, const Matrix& b, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

}  // namespace

TEST(GpuMatrix, PerspectiveHasTheRightHandedTerms) {
    // A 90 degree field of view gives a y scale of cot(45°) = 1, and aspect 2 gives 1 / 2 = 0.5
    // for x; 101 / (1 - 101) gives both -1.01 terms, and m[2][3] = -1 copies -z into w.
    const Matrix p = matrixPerspectiveFovRH(90.0f * 0.017453293f, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], -1.01f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -1.01f, 1e-6f);
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
}

TEST(GpuMatrix, LookAtPutsTheTargetDownNegativeZ) {
    const Matrix v = matrixLookAtRH({1, 2, 3}, {1, 2, 13}, {0, 1, 0});
    // The target, 10 ahead, lies at view-space (0, 0, -10); the eye at the origin.
    const Vector4 t = vec4Transform({1, 2, 13, 1}, v);
    EXPECT_NEAR(t.x, 0.0f, 1e-5f);
    EXPECT_NEAR(t.y, 0.0f, 1e-5f);
    EXPECT_NEAR(t.z, -10.0f, 1e-5f);
    const Vector4 e = vec4Transform({1, 2, 3, 1}, v);
    EXPECT_NEAR(e.x, 0.0f, 1e-5f);
    EXPECT_NEAR(e.z, 0.0f, 1e-5f);
    // Up stays up; the right-handed x of a camera looking down +z is world -x.
    const Vector4 up = vec4Transform({1, 3, 3, 1}, v);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    const Vector4 side = vec4Transform({2, 2, 3, 1}, v);
    EXPECT_NEAR(side.x, -1.0f, 1e-5f);
}

TEST(GpuMatrix, OrthographicMapsTheVolumeToTheUnitBox) {
    // Width 20 and height 10 send x = 10 and y = 5 to 1, and depth runs from 0 at the near plane
    // (z = -1) to 1 at the far plane (z = -11).
    const Matrix o = matrixOrthoRH(20.0f, 10.0f, 1.0f, 11.0f);
    const Vector4 corner = vec4Transform({10, 5, -1, 1}, o);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 0.0f, 1e-6f);
    EXPECT_NEAR(corner.w, 1.0f, 1e-6f);
    const Vector4 back = vec4Transform({0, 0, -11, 1}, o);
    EXPECT_NEAR(back.z, 1.0f, 1e-6f);
}

TEST(GpuMatrix, MultiplyIsFirstAThenB) {
    Matrix translate = Matrix::identity();
    translate.m[3][0] = 5.0f;
    Matrix scale = Matrix::identity();
    scale.m[0][0] = 2.0f;
    // Translating then doubling gives (1 + 5) * 2 = 12, and the reverse order gives 1 * 2 + 5 = 7,
    // so matrixMultiply(a, b) applies a first.
    const Vector4 p = vec4Transform({1, 0, 0, 1}, matrixMultiply(translate, scale));
    EXPECT_FLOAT_EQ(p.x, 12.0f) << "translated to 6, then doubled";
    const Vector4 q = vec4Transform({1, 0, 0, 1}, matrixMultiply(scale, translate));
    EXPECT_FLOAT_EQ(q.x, 7.0f);
}

TEST(GpuMatrix, InverseUndoesAndReportsSingularMatrices) {
    const Matrix a = matrixMultiply(matrixLookAtRH({3, 4, 5}, {0, 0, 0}, {0, 1, 0}),
                                    matrixPerspectiveFovRH(1.0f, 1.5f, 0.5f, 300.0f));
    Matrix inv;
    float det = 0.0f;
    ASSERT_TRUE(matrixInverse(a, inv, &det));
    EXPECT_NE(det, 0.0f);
    expectNear(matrixMultiply(a, inv), Matrix::identity(), 1e-4f);

    Matrix singular = Matrix::identity();
    // A zeroed diagonal entry makes the determinant zero, so the call must return false, write 0
    // into det and leave the output matrix as it was.
    singular.m[2][2] = 0.0f;
    Matrix untouched = Matrix::identity();
    untouched.m[0][1] = 7.0f;
    const Matrix before = untouched;
    EXPECT_FALSE(matrixInverse(singular, untouched, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_TRUE(untouched == before);
    // det is optional here, and the all-zero matrix is refused too.
    EXPECT_FALSE(matrixInverse(Matrix::zero(), untouched));
}
