#pragma once
// gaCameraSplined: camera 11, plays an animated camera path at half the
// animation rate up to a target frame (the hub's 3-D menus use it).

#include <string>

#include "game/camera/camera.h"
#include "game/camera/cameraanimpath.h"

class gaCameraSplined : public gaCamera {
public:
    gaCameraSplined();

    // Loads the named path without looping; attach then computes its end.
    void setPath(const char* name);
    bool isAtEnd() const;

    void reset() override;
    void update(gaCameraPlayer* player, bool fixedStep) override;
    void attach(gaCameraPlayer* player) override;
    bool isCarCamera() override { return false; }

    std::string animation;
    gaCameraAnimPath path;
    bool finished = true;
    bool loop = false;
    float endFrame = -1.0f;
    float endTime = 0.0f;
    float frame = 0.0f;
    float targetFrame = 0.0f;
    elVec3 offset;
};
