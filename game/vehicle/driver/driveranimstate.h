#pragma once
// gaCarDriverAnimState: what the driver animation remembers between frames:
// foot planting, reversing, landings and falls, the rider's trick progress and
// the head-look glances. The state machine gives the fields their meaning; this
// record only fixes their start values and the two ways they are cleared.

#include <cstdint>
#include <deque>

struct gaCarDriverAnimState {
    // Start values of a new car.
    gaCarDriverAnimState() = default;

    // Back to the start of a run. Advances the game's shared generator word once
    // and draws the next glance delay (10..25 s) from it.
    void reset(uint32_t& sharedRandom);
    // After a trick ends: only the trick fields.
    void clearPose();

    int32_t footPlantState = 2;  // 0 none, 1 lifting, 2 planting, 3 planted
    int32_t footPlantPrevState = 0;
    int32_t frameWord = 0;  // cleared every frame by the state machine
    int32_t wordA = 2, wordB = 3;
    int32_t reverseState = 0;  // 0..5
    float footPlantLean = 0.0f, poseValue = 0.0f, steerPoseValue = 0.0f, pitchPoseValue = 0.0f;
    uint8_t landingHeld = 0;
    float footPlantHold = 0.0f, idleHold = 0.0f;
    uint8_t hardLanding = 0;
    float landingTimer = 0.0f, fallPeak = 0.0f;
    float fallStartHeight = -9999.0f;  // -9999 = no fall
    uint8_t levelLanding = 0;
    float landingHoldTimer = 0.0f;
    float trickDelay = 0.0f;
    float trickChainDelay = 0.0f;
    float trickHoldTime = 0.0f;
    uint8_t lazyBoy = 0, superMan = 0, nackNackLeft = 0, nackNackRight = 0;
    uint8_t trickScored = 0, chainScored = 0, trickCompleted = 0;
    int32_t trickPhase = 0, chainPhase = 0, chainExit = 0;
    float wheelValue = 0.0f, wheelValueB = 0.0f;
    float keptValue = 0.0f;
    uint8_t keptByte = 0;
    std::deque<float> glanceQueue;  // head yaw targets
    float glanceDelay = 0.0f;       // seconds
    float lookHoldOff = 0.0f;
    uint8_t prevLookFlag = 0, lookByte = 0;
    int32_t lookWord = 0;
};
