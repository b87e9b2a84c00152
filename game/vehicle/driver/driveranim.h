#pragma once
// What the driver animation reads each frame: the handling model's speeds,
// steering, pitch and contacts and a few race flags, gathered in one record so
// the state machine can be driven without a live vehicle.

#include <cstdint>

#include "engine/core/math/vec.h"

struct gaCarDriverInputs {
    float frameTime = 1.0f / 60.0f;
    float forwardSpeed = 0.0f;  // signed, m/s
    float speed = 0.0f;         // magnitude, m/s
    float steer = 0.0f;         // shaped steering, -1..1
    float airTurn = 0.0f;       // in-air turn value
    float throttle = 0.0f;
    int32_t pitchStance = 0;  // 0 none, 1 by the pitch input, 2 lean back, 3 lean forward
    float pitchInput = 0.0f;
    float pitchAxis = 0.0f;  // the control record's pitch axis
    elVec3 linearVelocity, angularVelocity;
    elVec3 contactCentre;
    float contactWeight = 0.0f;
    float topSpeed = 1.0f;
    float blendCentre = 0.5f, blendRange = 1.0f;
    bool engineEngaged = false;
    bool presentation = false;  // the results or unlock screen shows the car
    bool raceClockLive = true;
    bool racePending = false;
    // The stunt tracker's trick requests (lazy boy, superman, nac-nac left,
    // nac-nac right) and how long the current combination has been held.
    uint8_t trickRequest[4] = {0, 0, 0, 0};
    float trickHeldTime = 0.0f;
    bool lookFlag = false;             // the control record's look flag
    bool steeringNearFullLock = false;
};

// Where the stunt tracker's requests come from; installed by the flow.
struct gaCarTrickRequests {
    static inline bool (*read)(int32_t player, uint8_t flags[4], float& heldTime) = nullptr;
};
