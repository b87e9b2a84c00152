#pragma once
// gaCameraBoom: a camera at a fixed offset from the car's body, looking at a
// point fixed to the car. Camera 10 is the bumper camera (the third mode of
// the camera-change button, "BumperCam" settings); 12 to 15 are boom shots
// from the left, right, front and back that follow the car with
// velocity-led smoothing; 16 is a world-space boom set by camera triggers.

#include "game/camera/camera.h"
#include "game/camera/cameraavoid.h"

class gaCameraBoom : public gaCamera, public gaCameraAvoid {
public:
    explicit gaCameraBoom(int32_t id);

    void reset() override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    void attach(gaCameraPlayer* player) override;
    bool isCarCamera() override { return true; }
    void selectSplitScreenVariant(bool vertical) override;

    elVec3 boomOffset;
    elVec3 boomOffsetSplitH;
    elVec3 boomOffsetSplitV;
    elVec3 followVelocity;
    elVec3 boomTarget;
    elVec3 smoothedTarget;
    elVec3 targetVelocity;
    float upDamp = 0.0f;
    float fovSplitH = 55.0f;
    float fovSplitV = 55.0f;
    float tightness = 5.0f;
    bool showVehicle = false;
    float minAlpha = 0.25f;
    float alphaInnerRadius = 2.0f;
    float alphaOuterRadius = 8.0f;
    bool followInitialised = false;
};
