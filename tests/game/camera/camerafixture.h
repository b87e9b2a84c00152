// Shared set-up of the camera tests: a game-flow double installed, one
// player, an in-memory file system for "config/cameras", and a spy camera
// that can stand in for any slot of a controller.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/scripts/scriptcontext.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "support/fakecameraflow.h"
#include "support/memoryfiles.h"

inline void expectVecNear(const elVec3& v, const elVec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, want.x, tol);
    EXPECT_NEAR(v.y, want.y, tol);
    EXPECT_NEAR(v.z, want.z, tol);
}

inline bool finite(const elVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const elMatrix43& m) {
    return finite(m.row[0]) && finite(m.row[1]) && finite(m.row[2]) && finite(m.row[3]);
}

// Counts what the controller does to a camera slot.
class SpyCamera : public gaCamera {
public:
    explicit SpyCamera(int32_t id) : gaCamera(id) {}
    bool isCarCamera() override { return true; }
    void reset() override {
        ++resets;
        gaCamera::reset();
    }
    void update(gaCameraPlayer* player, bool fixedStep) override {
        lastPlayer = player;
        ++(fixedStep ? fixedUpdates : frameUpdates);
        if (fixedStep && frameUpdates > 0) fixedAfterFrame = true;
        gaCamera::update(player, fixedStep);
    }
    int resets = 0, fixedUpdates = 0, frameUpdates = 0;
    bool fixedAfterFrame = false;
    gaCameraPlayer* lastPlayer = nullptr;
};

// Puts a spy into a controller's slot, in place of the camera there.
inline SpyCamera* plantSpy(gaCameraController& c, int32_t id) {
    auto* spy = new SpyCamera(id);
    spy->owner = &c;
    if (c.cameras[id]) {
        spy->active = c.cameras[id]->active;
        spy->weight = c.cameras[id]->weight;
    }
    delete c.cameras[id];
    c.cameras[id] = spy;
    return spy;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        elScriptContext::initPool();
        flow.setFrame(1.0f / 60.0f);
        flow.setFrame(1.0f / 60.0f);
    }

    // Runs updates of dt until seconds have passed.
    template <class F>
    void run(float seconds, float dt, F&& step) {
        const int n = int(std::lround(seconds / dt));
        for (int i = 0; i < n; ++i) {
            flow.setFrame(dt);
            step();
        }
    }

    void setCameras(const std::string& lua) { files.add("config/cameras.luac", lua); }
    // Every camera that reads settings gets a 55-degree view and nothing else.
    void plainCameras() {
        setCameras("cameras = { default = { Chase1FOV = 55, Chase2FOV = 55, BumperCamFOV = 55 } }");
    }

    memoryFileManager files;
    FakeCameraFlow flow;
    FakeCameraPlayer car;
};
