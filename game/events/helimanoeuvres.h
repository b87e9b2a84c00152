// The helicopter's flight: small manoeuvres that each own a piece of motion of the
// helicopter model and are stepped once a frame from a list until they answer that
// they are done. Move-to flies to a point with speed ramps, turn swings the nose
// toward a point in limited steps, face-target turns smoothly to face a point and
// then pauses, and hover sways idly around an anchor pose. Every one writes the
// model's transform directly; nothing here uses physics.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/quat.h"
#include "engine/core/math/random.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"

// A manoeuvre of the list: its object and its step (answers whether it goes on).
struct gaHeliManoeuvre {
    void* object = nullptr;
    bool (*step)(void* object, float dt) = nullptr;
};

// Each entry is stepped in order; one answering false leaves at once and the next
// takes its place in the same step.
class gaHeliManoeuvreList {
public:
    template <typename T>
    void add(T& manoeuvre) {
        entries.push_back({&manoeuvre, [](void* o, float dt) { return static_cast<T*>(o)->step(dt); }});
    }
    void step(float dt);
    void clear() { entries.clear(); }
    bool empty() const { return entries.empty(); }
    size_t size() const { return entries.size(); }

    std::vector<gaHeliManoeuvre> entries;
};

// A damped spring rising from 0 toward 1 with an overshoot.
struct gaHeliSpring {
    float stiffness = 0.0f;
    float damping = 0.0f;
    float velocity = 0.0f;
    float value = 0.0f;
    // One step; the value over the stiffness, held to -1..1.
    float step(float dt);
    void reset() { velocity = value = 0.0f; }
};

class gaHeliTurn {
public:
    explicit gaHeliTurn(elVisual3d* model = nullptr) : model(model) {}
    void start(const elVec3& target, int32_t steps);
    bool step(float dt);

    elSSP<elVisual3d> model;
    elVec3 current;
    elVec3 targetDirection;
    elVec3 working;
    float anglePerStep = 0.0f;
    int32_t stepsDone = 0;
    int32_t stepsAllowed = 0;
    uint8_t active = 0;
};

class gaHeliMoveTo {
public:
    enum Mode : int32_t { kAccelerate = 1, kCruise = 2, kSlowDown = 3 };
    explicit gaHeliMoveTo(elVisual3d* model = nullptr) : model(model), turn(model) {}
    // The frame time the per-frame speeds are taken with.
    void start(const elVec3& target, float speed, float frameTime);
    bool step(float dt);

    elSSP<elVisual3d> model;
    elVec3 position;
    elVec3 target;
    elVec3 forward;
    elVec3 velocity;
    float desiredSpeed = 0.0f;
    float distanceLeft = 0.0f;
    float startSpeed = 0.0f;
    float endSpeed = 0.0f;
    float ramp = 0.0f;
    uint8_t active = 0;
    int32_t mode = kCruise;
    gaHeliManoeuvreList turns;
    gaHeliTurn turn;

private:
    void moveAlongForward(float distance, float dt);
};

class gaHeliFaceTarget {
public:
    enum Mode : int32_t { kTurning = 1, kPausing = 2 };
    void start(elVisual3d* model, const elVec3& target, int32_t frames, elRandomMT& random);
    bool step(float dt);

    elSSP<elVisual3d> model;
    elMatrix43 startMatrix;
    elMatrix43 endMatrix;
    elQuat startRotation;
    elQuat endRotation;
    int32_t framesTotal = 0;
    int32_t framesLeft = 0;
    int32_t pauseFrames = 0;
    uint8_t active = 0;
    int32_t mode = kTurning;
};

class gaHeliHover {
public:
    enum Mode : int32_t { kSway = 0, kReturn = 1, kDecide = 2, kPause = 3 };
    struct Parameters {
        float lengthMin, lengthMax;        // frames
        float amplitudeMin, amplitudeMax;  // units
        float yawMin, yawMax;              // degrees
    };
    // What the helicopter event always passes.
    static constexpr Parameters kEventParameters{30.0f, 45.0f, 0.5f, 1.0f, -15.0f, 15.0f};
    static constexpr int32_t kFirstIdleBudget = 90;

    explicit gaHeliHover(elVisual3d* model = nullptr) : model(model) {}
    void start(const Parameters& parameters);
    bool step(float dt);

    elRandomMT* random = nullptr;
    elMatrix43 anchor;
    elMatrix43 segmentBase;
    elSSP<elVisual3d> model;
    gaHeliSpring bob{20.0f, 8.0f};
    gaHeliSpring yaw{10.0f, 6.0f};
    float amplitude = 0.0f;
    float yawAngle = 0.0f;
    int32_t framesLeft = 0;
    int32_t segmentLength = 0;
    int32_t pauseLength = 0;
    int32_t idleBudget = kFirstIdleBudget;
    uint8_t active = 0;
    int32_t mode = kPause;

private:
    float unit();
    int32_t returnFrames = 0;
};

// The unit quaternion of a matrix's rotation rows.
elQuat gaHeliRotationOf(const elMatrix43& m);
