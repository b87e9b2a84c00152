#pragma once
// gaCameraController: one local player's cameras.
//
// Owns one camera of each in-race kind, decides each frame which are visible
// and with what weight, blends their transforms and fields of view into the
// player's view camera, and offers what the rest of the game steers the
// camera with: switches, cross-fades, fixed shots, FOV overrides, shakes and
// impacts. It also keeps the view camera's motion history for motion blur.

#include <cstdint>

#include "engine/core/math/spring.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/viewports/viewport.h"
#include "game/camera/camera.h"

class gaCameraPlayer;

// The cameras the camera-change button cycles through: two chase cameras and
// the bumper camera.
inline constexpr int32_t gaCameraModeTable[3] = {gaCameraIdChase, gaCameraIdChaseFar, gaCameraIdBumper};

class gaCameraController {
public:
    gaCameraController();
    ~gaCameraController();
    gaCameraController(const gaCameraController&) = delete;
    gaCameraController& operator=(const gaCameraController&) = delete;

    void bindPlayer(int32_t index, gaCameraPlayer* player);
    // Switch to a camera; applied at once, or at the end of a running update.
    void requestSwitch(int32_t cameraId, bool snap);
    void applyPendingSwitch();
    // Cross-fade to a camera at rate weight per second.
    void blendTo(int32_t cameraId, float rate, bool smooth);
    // Plays the named camera set-up with the fixed camera; false (no shot, no
    // switch) when the level has no such set-up.
    bool startFixedShot(const elToken& setup, const elVec3& lookAt);
    void startShake(const elVec3& amplitude, float duration);
    elVec3 getShakeOffset() const;
    void applyImpact(const elVec3& impact, float strength, float maxSpeed);
    void resetState();
    void resetCameraMode();
    void storeCameraMode();
    void handleCameraButton();
    void applyFov(float blendedFov);
    void update();

    gaCamera* getCamera(int32_t id) const;
    gaCamera* getCurrentCamera() const { return getCamera(currentId); }
    int32_t activeCount() const;

    gaCameraPlayer* player = nullptr;
    // The bound player's game view; its camera receives the blended transform and FOV.
    elSSP<elViewport> view;
    gaCamera* cameras[gaCameraIdCount] = {};
    int32_t currentId = gaCameraIdChase;
    float fovStart = 0.0f;
    float fovOverride = -1.0f;
    float fovTarget = 0.0f;
    float fovDuration = 0.0f;
    float fovTime = -1.0f;
    bool buttonEnabled = true;
    int32_t modeIndex = 0;
    int32_t pendingId = 0;
    int32_t blendTargetId = 0;
    int32_t queuedBlendId = 0;
    bool queuedBlendSmooth = false;
    float queuedBlendRate = 0.0f;
    int32_t playerIndex = 0;
    gaSpring<elVec3> impactSpring;
    gaSpring<float> rollSpring;
    elVec3 shakeRate;
    // Jitter the per-player screen effects write every frame.
    elVec3 shakeBase;
    elVec3 viewVelocity;
    float shakeTime = 0.0f;
    bool snapOnSwitch = false;
    bool inUpdate = false;
    bool skipMotionRecord = false;

private:
    void blendIntoView();
    void recordMotion();
    elCamera* viewCamera() const { return view ? view->camera.get() : nullptr; }
};
