#pragma once
// Where a world point lands on the screen of a player view whose camera
// trails a car as the chase camera frames it (behind and above, looking
// along the car), through the render device's own view and projection
// matrices: the ones the 3D passes draw with.

#include "engine/core/math/matrix43.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

class ChaseView {
public:
    // A camera `distance` behind and `height` above the car's placement,
    // looking at a point ahead of it.
    explicit ChaseView(const elMatrix43& car, float distance = 6.0f, float height = 2.0f) {
        const elVec3 at = car.row[3];
        const elVec3 forward = car.row[2];
        const elVec3 eye = at - forward * distance + elVec3(0.0f, height, 0.0f);
        matrix43LookAt(at + forward * 4.0f, eye, view.camera, elVec3(0.0f, 1.0f, 0.0f));
        view.previousCamera = view.camera;
        view.fieldOfView = view.previousFieldOfView = 55.0f;
        view.aspect = 16.0f / 9.0f;
        view.nearPlane = 0.1f;
        view.farPlane = 500.0f;
        rd.presentParams.backBufferWidth = 1280;
        rd.presentParams.backBufferHeight = 720;
        rd.buildViewMatrices(view, false);
    }
    // Normalised device x (-1 the screen's left edge, 1 its right) and y (1 the
    // top); false behind the camera.
    bool project(const elVec3& p, float& x, float& y) const {
        const float(*m)[4] = view.viewProjection.m;
        const float X = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
        const float Y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
        const float W = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
        if (!(W > 0.0f)) return false;
        x = X / W;
        y = Y / W;
        return true;
    }

private:
    wsRenderDevice rd;
    wsRenderView view;
};
