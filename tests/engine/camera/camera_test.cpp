// The projection camera: aspect choice, FOV cache and frustum side planes.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "support/fakegraphicsdevice.h"

namespace {

// Compares each component separately against the same tolerance, so a mismatch names the failing
// axis.
void expectVecNear(const elVec3& v, const elVec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, want.x, tol);
    EXPECT_NEAR(v.y, want.y, tol);
    EXPECT_NEAR(v.z, want.z, tol);
}

TEST(Camera, AspectFollowsTheDisplayShapeAtConstruction) {
    struct Case {
        float w, h, aspect;
    } cases[] = {
        {1280, 1024, 4.0f / 3.0f}, {1920, 1080, 16.0f / 9.0f}, {1024, 768, 4.0f / 3.0f},
        {1400, 900, 4.0f / 3.0f},  // 1.5556: still narrow
        {1440, 900, 16.0f / 9.0f},
    };
    for (const Case& c : cases) {
        // The fake device exists before the camera is built, so construction can read its size.
        FakeGraphicsDevice device(c.w, c.h);
        elCamera camera;
        EXPECT_FLOAT_EQ(camera.aspect, c.aspect) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(elCamera::aspectForScreen(c.w, c.h), c.aspect);
        // A later display change leaves the existing camera alone.
        device.width = c.h * 3;
        // Widening the device after construction leaves the aspect the camera took when it was
        // built.
        EXPECT_FLOAT_EQ(camera.aspect, c.aspect);
    }
}

TEST(Camera, DefaultsWithoutADevice) {
    elCamera camera;
    // With no device present, the aspect falls back to 16:9.
    EXPECT_FLOAT_EQ(camera.aspect, 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(camera.nearDistance, 0.1f);
    EXPECT_FLOAT_EQ(camera.farDistance, 800.0f);
    EXPECT_FLOAT_EQ(camera.fov, 60.0f);
    // A 60 degree field of view caches a 30 degree half angle, giving sin 0.5 and cos sqrt(3)/2.
    EXPECT_NEAR(camera.sinHalfFov, 0.5f, 1e-6f);
    EXPECT_NEAR(camera.cosHalfFov, std::sqrt(3.0f) / 2, 1e-6f);
    EXPECT_EQ(camera.transform, elMatrix43());
    EXPECT_FALSE(camera.orthographic);
}

TEST(Camera, SetFovCachesHalfAngle) {
    elCamera camera;
    camera.setFov(90.0f);
    EXPECT_FLOAT_EQ(camera.fov, 90.0f);
    // At 90 degrees the half angle is 45, so sine and cosine are both sqrt(0.5).
    EXPECT_NEAR(camera.sinHalfFov, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(camera.cosHalfFov, std::sqrt(0.5f), 1e-6f);
}

TEST(Camera, SidePlanesOfAnUprightCamera) {
    elCamera camera;
    camera.aspect = 1.0f;
    camera.setFov(60.0f);
    camera.computeFrustumPlanes();
    // With aspect 1, each side normal tilts 30 degrees back from its axis: x or y is ±cos 30 and z
    // is -sin 30.
    const float c = std::cos(3.14159265f / 6), s = 0.5f;
    expectVecNear(camera.sidePlanes[0], elVec3(c, 0, -s));
    expectVecNear(camera.sidePlanes[1], elVec3(-c, 0, -s));
    expectVecNear(camera.sidePlanes[2], elVec3(0, c, -s));
    expectVecNear(camera.sidePlanes[3], elVec3(0, -c, -s));
    EXPECT_NEAR(camera.tanHalfFov, std::tan(3.14159265f / 6), 1e-6f);
    const elVec3 ahead(0, 0, 1);
    for (const elVec3& n : camera.sidePlanes) EXPECT_LT(elVec3::dot(n, ahead), 0.0f);
    // A point just outside the right edge is on the positive side of the right plane only.
    const elVec3 outside(1.0f, 0, 1.0f);
    // For (1,0,1), the dot with the right normal is 0.866 - 0.5 > 0, so the point lies outside.
    EXPECT_GT(elVec3::dot(camera.sidePlanes[0], outside), 0.0f);
    EXPECT_LT(elVec3::dot(camera.sidePlanes[1], outside), 0.0f);
}

TEST(Camera, WideAspectHorizontalHalfAngle) {
    elCamera camera;
    camera.aspect = 16.0f / 9.0f;
    camera.setFov(60.0f);
    camera.computeFrustumPlanes();
    // The right normal is (cos h, 0, -sin h) for half angle h.
    const float h = std::atan2(-camera.sidePlanes[0].z, camera.sidePlanes[0].x);
    // The horizontal half angle comes from tan h = tan 30 * 16/9 ≈ 1.026, so h ≈ 45.7 degrees.
    EXPECT_NEAR(h * 180.0f / 3.14159265f, 45.7f, 0.05f);
}

TEST(Camera, PlanesTurnWithTheCamera) {
    elCamera camera;
    camera.aspect = 1.0f;
    // Row 2 of the transform is the forward axis, and a quarter turn about Y moves it to +x.
    camera.transform.setRotationY(3.14159265f / 2);  // forward becomes +x
    camera.transform.row[3] = elVec3(100, 0, 0);      // translation does not enter
    camera.computeFrustumPlanes();
    const elVec3 ahead = camera.transform.row[2];
    expectVecNear(ahead, elVec3(1, 0, 0));
    for (const elVec3& n : camera.sidePlanes) {
        EXPECT_LT(elVec3::dot(n, ahead), 0.0f);
        // The normals stay unit length after rotation.
        EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
    }
    // Culling reads the eye and forward direction refreshed with the planes.
    EXPECT_EQ(camera.eye, elVec3(100, 0, 0));
    expectVecNear(camera.forward, elVec3(1, 0, 0));
}

TEST(Camera, OrthographicPlanesAreTheAxes) {
    elCamera camera;
    camera.orthographic = true;
    // In orthographic mode the FOV is ignored, and the side normals are the bare ±x and ±y axes.
    camera.computeFrustumPlanes();
    expectVecNear(camera.sidePlanes[0], elVec3(1, 0, 0));
    expectVecNear(camera.sidePlanes[1], elVec3(-1, 0, 0));
    expectVecNear(camera.sidePlanes[2], elVec3(0, 1, 0));
    expectVecNear(camera.sidePlanes[3], elVec3(0, -1, 0));
}

TEST(Camera, CountedLifetime) {
    elSSP<elCamera> a(new elCamera);
    {
        elSSP<elCamera> b = a;
        // Copying the shared pointer raises the count on the same camera, and the count drops back
        // once the copy leaves scope.
        EXPECT_EQ(a->useCount(), 2);
    }
    EXPECT_EQ(a->useCount(), 1);
}

}  // namespace
