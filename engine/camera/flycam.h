#pragma once
// elFlyCam: the free-flying debug camera.
//
// The first pad or the keyboard moves and turns it through five speed
// channels that ease toward their targets; the external editor places and
// queries it over the live link ("camPos", "camPosGet"). The model viewer and
// the game's fly camera each own one.

#include "engine/core/math/matrix43.h"
#include "engine/link/scenelink.h"

class elFlyCam : public elSceneLink::listener {
public:
    enum Channel { Sideways = 0, Vertical, Forward, Pitch, Yaw, ChannelCount };

    // Longest live-link line taken; longer ones are refused.
    static constexpr size_t kMaxCommandLength = 1024;

    elFlyCam() = default;
    ~elFlyCam() override = default;

    bool handleCommand(const char* line) override;
    // One frame of movement; nothing while inactive. With the level flag the
    // camera moves parallel to the ground; with a point it keeps looking at
    // it; the orbit flag circles the point instead (it needs one).
    virtual void update(float frameTime, bool level, const elVec3* point, bool orbit);
    // Moves one channel toward a target by rate x frame time, five times that
    // when heading toward zero; never past the target.
    void approachChannel(int channel, float rate, float target);

    elMatrix43 transform;
    float speed[ChannelCount] = {0, 0, 0, 0, 0};
    float roll = 0.0f;
    float orbitDistance = 10.0f;
    bool active = true;
    float frameTime = 0.0f;

private:
    void readInput();
    void turn(float yaw, float pitch);
};
