#pragma once
// gaCameraChase: the camera the player races with.
//
// It follows the car from behind and above, smooths the car's motion, lifts
// and pulls back in the air, adapts its height to slopes, widens its field of
// view with speed while moving closer to keep the car's size, shakes at
// speed, looks ahead into corners and under acceleration, keeps out of walls
// and other cars, and turns a crash into a slow-motion moment. Cameras 3, 4,
// 5, 17 and 18 are chase cameras; 4 reads the "Chase2" settings, the others
// "Chase1".

#include <cstdint>

#include "engine/core/math/spring.h"
#include "game/camera/camera.h"
#include "game/camera/cameraavoid.h"

class gaCameraChase : public gaCamera, public gaCameraAvoid {
public:
    explicit gaCameraChase(int32_t id);
    ~gaCameraChase() override;

    void reset() override;
    void setActive(bool on) override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    void attach(gaCameraPlayer* player) override;
    bool isCarCamera() override { return true; }
    void selectSplitScreenVariant(bool vertical) override;
    void getShakeOffset(elVec3& out) override;

    // Settings (speeds in metres per second).
    float height = 0, heightSplitH = 0, heightSplitV = 0;
    float heightAdjUphill = 0, heightAdjDownhill = 0;
    float extraHeightInAir = 0, extraHeightMagic = 0;
    float distance = 0, distanceSplitH = 0, distanceSplitV = 0;
    float distanceGapMaxSpeed = 0;
    float distanceMaxSpeed = 1.0f;
    float extraDistInAir = 0;
    float side = 0;
    float tiltTightness = 0;
    float lookAtY = 0, lookAtZ = 0, lookAtZAccel = 0;
    float fovSplitH = 55.0f, fovSplitV = 55.0f;
    float fovMinSpeed = 0, fovMaxSpeed = 0, fovTarget = 0;
    float fovFocalOffset = 0;
    float shakeMinSpeed = 0, shakeMaxSpeed = 0, shakeForce = 0;
    float dirTightness = 0, dirTightnessRev = 0;
    int32_t rollModeSetting = 2, rollModeInAir = 2, rollModeOnMagic = 2;

    // State.
    uint32_t randomState = 0;
    float slopeHeight = 0;
    float airDirBlend = 0;
    float magicBlend = 0;
    float airBlendSlow = 0;
    float airBlend = 0;
    elVec3 chaseEye;
    elVec3 chaseUp{0, 1, 0};
    gaSpring<elVec3> normalSpring;
    gaSpring<float> accelSpring;
    gaSpring<elVec3> lookAheadSpring;
    int32_t rollMode = 2;
    float shakePhase = 0;
    int32_t vehicleStamp = 0;
    bool initialised = false;
    bool magicLatched = false;
    bool enabled = true;
    float crashTime = -1.0f;
    float crashStartAngle = 0;
    elVec3 crashAxis;
    gaCameraPlayer* targetPlayer = nullptr;
    bool crashSide = false;
    float previousSpeed = 0;
    float fovBoostRate = 0, fovBoostTime = 0, fovBoost = 0;
    float gapDistance = 0;
    float lookAheadBlend = 0;
    elVec3 eyeOffset;
    float rollOffset = 0;

private:
    // Ends a running crash view: the time scale returns to normal.
    void endCrash();
};
