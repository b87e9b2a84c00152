#pragma once
// The stunt tracker: watches the first local player's car every frame and turns
// what it does into points messages of the race statistics (jumps, rotations in
// the air, landings, nose dives, wheelies and stoppies, two-wheel runs, ground
// spins and J-turns). It also carries the four driver colours' scoring rules and
// special moves, and the red driver's air-trick inputs. A level manager: reset at
// every race start and every respawn of a local player, updated by the race state.
#include <cstdint>
#include <memory>

#include "engine/core/math/vec.h"
#include "game/base/singleton.h"
#include "game/stunts/driftgracetimer.h"

struct gaStuntCar;

class gaStuntTracker : public gaSingleton<gaStuntTracker> {
public:
    static constexpr const char* kSingletonName = "gaStuntTracker";
    // Bits of `yellowState`.
    static constexpr int32_t kYellowArmed = 4;
    static constexpr int32_t kYellowInUse = 16;

    gaStuntTracker();
    ~gaStuntTracker();
    gaStuntTracker(const gaStuntTracker&) = delete;
    gaStuntTracker& operator=(const gaStuntTracker&) = delete;

    void reset();
    void update();

    // Air tricks 2 and 3 are requested: their flag is set and the shared hold
    // time is above 0.5 s. Neither looks at the other tricks.
    bool isTrick2Requested() const { return trickRequested[2] != 0 && trickHoldTime > 0.5f; }
    bool isTrick3Requested() const { return trickRequested[3] != 0 && trickHoldTime > 0.5f; }
    // The trick the car's air-trick control counts as requested: tricks 1, 0,
    // 2, 3 in that order, the first requested; -1 for none.
    int32_t requestedTrick() const;

    // The colour state after a blue grace run-out or an ended points-log chain.
    void resetColourState();
    // Ends the points-log chain and resets the colour state.
    void endChain(int32_t flag);
    gaBlueDriverDriftGraceTimer* driftGraceTimer() { return graceTimer.get(); }

    // --- jump ---
    float jumpDistance = 0.0f;
    float jumpFeet = 0.0f;
    elVec3 takeoff;
    float airTime = 0.0f;
    float lastAirTime = 0.0f;
    float landingGrace = 0.0f;
    uint8_t jumpAwarded50 = 0;
    uint8_t jumpAwarded75 = 0;
    float slowMotionAirTime = 0.0f;
    uint8_t tookOffForward = 1;
    // --- rotations ---
    uint32_t quarterTurns[3] = {0, 0, 0};
    uint32_t previousQuarterTurns[3] = {0, 0, 0};
    uint8_t reverseRoll = 0;
    int32_t diveSpinCount = 0;
    // --- landing ---
    float landingAirTime = 0.0f;
    uint8_t wasInverted = 0;
    float cleanLandingGrace = 0.0f;
    float landedAirTime = 0.0f;
    // --- nose dive ---
    int32_t diveState = 0;
    float diveTime = 0.0f;
    uint8_t diveSecond = 0;
    // --- ground ---
    int32_t groundState = 6;
    int32_t previousGroundState = 6;
    float groundStateTime = 0.0f;
    float groundTime = 0.0f;
    float wheelieTime = 0.0f;
    float stoppieTime = 0.0f;
    elVec3 heading;
    float standTurn = 0.0f;
    uint8_t standTurnSign = 0;
    uint8_t sideForward = 0, sideBackward = 0, sideRight = 0, sideLeft = 0, sideSteeringLeft = 0,
            sideSteeringRight = 0;
    float sidePlain = 0.0f, sideSteerLeft = 0.0f, sideSteerRight = 0.0f;
    float spinAngle = 0.0f;
    int32_t spinDirection = 0;
    float turnAngle = 0.0f;
    int32_t jTurnState = 0;
    float jTurnTime = 0.0f;
    elVec3 jTurnHeading;
    // The wheelie and stoppie chains (the vehicle's wheelie state).
    float wheelieClock = 0.0f, wheelieRepeat = 0.0f, wheelieValue = 0.0f, wheelieDistance = 0.0f;
    elVec3 wheelieStart;
    float stoppieClock = 0.0f, stoppieRepeat = 0.0f, stoppieValue = 0.0f, stoppieDistance = 0.0f;
    elVec3 stoppieStart;
    float wheelieChainPerSec = 0.0f, stoppieChainPerSec = 0.0f;
    // --- slow motion ---
    float slowMotionTimer = 0.0f;
    float timeScale = 1.0f;

    // --- driver specials ---
    uint8_t buttonLocked[4] = {1, 1, 1, 1};
    int32_t lastPowerKind = 0;
    uint8_t greenArmed = 0;
    float greenTimerA = 0.0f, greenTimerB = 0.0f;
    int32_t yellowState = 0;
    float blueSpinAngle = 0.0f;
    float blueSpinDirection = 1.0f;
    float blueSpinTime = 0.0f;
    uint8_t blueArmed = 0;
    uint8_t redArmed = 0;
    uint8_t trickPrevA = 0, trickPrevB = 0;
    int32_t trickWindowKind = 0;
    float trickWindowTime = 0.0f;
    uint8_t trickRequested[4] = {0, 0, 0, 0};
    float trickHoldTime = 0.0f;
    float driftTime = 0.0f, driftSecond = 0.0f;
    uint8_t driftStarted = 0;
    float driftValue = 0.0f;
    float driftEnded = 0.0f, driftCooldown = 0.0f;
    float speedTime = 0.0f, speedValue = 0.0f, speedCooldown = 0.0f;
    uint8_t speedStreakOn = 0;
    float specialGrace = 0.0f;
    std::unique_ptr<gaBlueDriverDriftGraceTimer> graceTimer;
    // Seconds a blue drift chain stays open after the drift ends.
    static inline float driftGraceSeconds = 7.0f;

private:
    void clearState();
    void updateRotations(const gaStuntCar& car, float dt);
    void updateJump(const gaStuntCar& car, float dt);
    void forgetJump();
    void updateNoseDive(const gaStuntCar& car, float dt);
    void updateWheelieChains(const gaStuntCar& car, float dt);
    void updateGroundStates(const gaStuntCar& car, float dt);
    void updateTwoWheels(const gaStuntCar& car, float dt);
    void updateSpins(const gaStuntCar& car, float dt);
    void updateJTurn(const gaStuntCar& car, float dt);
    void updateLanding(const gaStuntCar& car, float dt);
    void updateSlowMotion();
    // Driver specials (driverspecials.cpp).
    void yellowComboRule();
    void updateColourRules(const gaStuntCar& car, float dt);
    void greenRules(const gaStuntCar& car, float dt);
    void blueRules(const gaStuntCar& car, float dt);
    void yellowRules(const gaStuntCar& car);
    void redRules(const gaStuntCar& car);
    void airTrickInputs(float dt);
    // The common firing of a special: voice, sound, prompt, achievement, count.
    void fireSpecial(const char* sound, int32_t achievement, bool playSound);
    void countArmed();
    bool powerKindChanged(const gaStuntCar& car) const;
};
