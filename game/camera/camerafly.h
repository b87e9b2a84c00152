#pragma once
// gaCameraFly: camera 1, the developer states' free-fly camera. It wraps the
// engine's fly camera and is not owned by a controller.

#include "engine/camera/flycam.h"
#include "game/camera/camera.h"

class gaCameraFly : public gaCamera {
public:
    gaCameraFly() : gaCamera(gaCameraIdFly) {}

    void setActive(bool on) override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    bool isCarCamera() override { return true; }
    // The fly camera starts where the other camera was.
    void copyStateFrom(const gaCamera& other) override;
    void setTransform(const elMatrix43& m) override;

    elFlyCam flyCam;
    bool enabled = true;
};
