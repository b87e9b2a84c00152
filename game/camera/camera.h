#pragma once
// gaCamera: base of every in-race camera.
//
// A camera has an id (its slot in the controller's table), takes part in the
// controller's blend while active, with a weight that moves at a rate, and
// owns a field of view that can change over time. Its transform (rows right,
// up, forward, eye) is what the controller hands to the player's view.

#include <cstdint>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class gaCameraController;
class gaCameraPlayer;

// Camera ids: the index into the controller's camera table.
enum gaCameraId : int32_t {
    gaCameraIdFly = 1,
    gaCameraIdChase = 3,
    gaCameraIdChaseFar = 4,
    gaCameraIdChaseSide = 5,
    gaCameraIdPreIntro = 6,
    gaCameraIdIntro = 7,
    gaCameraIdPostIntro = 8,
    gaCameraIdCountdown = 9,
    gaCameraIdBumper = 10,
    gaCameraIdSplined = 11,
    gaCameraIdBoomLeft = 12,
    gaCameraIdBoomRight = 13,
    gaCameraIdBoomFront = 14,
    gaCameraIdBoomBack = 15,
    gaCameraIdBoomWorld = 16,
    gaCameraIdParachute = 17,
    gaCameraIdParachuteSlow = 18,
    gaCameraIdFixed = 19,
    gaCameraIdOrbit = 20,
    gaCameraIdCount = 21,
};

class gaCamera {
public:
    explicit gaCamera(int32_t id);
    virtual ~gaCamera() = default;
    gaCamera(const gaCamera&) = delete;
    gaCamera& operator=(const gaCamera&) = delete;

    // Starts moving the weight at rate per second and makes the camera active.
    virtual void beginBlend(float rate, bool smooth);
    // Weight 1 or 0 at once, no blend.
    virtual void setActive(bool on);
    virtual void reset();
    // Blend weight and FOV transition; a fixed step is one nominal frame.
    virtual void update(gaCameraPlayer* player, bool fixedStep);
    virtual void attach(gaCameraPlayer* player) {}
    virtual bool isCarCamera() = 0;
    virtual void selectSplitScreenVariant(bool vertical) {}
    virtual void getShakeOffset(elVec3& out) { out = elVec3(); }
    virtual void copyStateFrom(const gaCamera& other);
    virtual void setTransform(const elMatrix43& m);

    // FOV at once; a running transition is cancelled.
    void setFov(float degrees);
    // FOV toward the goal over time seconds (at once when time <= 0).
    void blendFov(float goal, float time);

    gaCameraController* owner = nullptr;
    const int32_t id;
    bool active = false;
    float weight = 0.0f;
    float blendRate = 0.0f;
    elVec3 eye;
    elVec3 lookDirection{0, 0, 1};
    float fov = 55.0f;
    float baseFov = 55.0f;
    elMatrix43 transform;
    float fovRate = 0.0f;
    float fovTimeLeft = 0.0f;
    float fovGoal = 0.0f;
    // The controller passes this camera's weight through smoothstep twice.
    bool smoothBlend = false;
    // The camera's kind (3: leans with a tilting touch device) and the lean a
    // tilting device last gave it.
    int32_t kind = 0;
    float tilt = 0.0f;
};

// Step of a camera update: the scaled frame time, or one nominal frame.
float gaCameraStep(bool fixedStep);
float gaSmoothStep(float t);
