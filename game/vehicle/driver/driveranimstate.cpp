/*
 * Sets the driver animation record back to its run-start values, either whole with a fresh glance
 * delay, or only in its trick fields once a trick ends.
 */
#include "game/vehicle/driver/driveranimstate.h"

#include "engine/core/math/random.h"

// Leaves the foot-plant states, steerPoseValue, footPlantHold, idleHold, keptValue, keptByte and
// the glance queue as they were.
void gaCarDriverAnimState::reset(uint32_t& sharedRandom) {
    frameWord = 0;
    wordA = 2;
    wordB = 3;
    reverseState = 0;
    footPlantLean = 0.0f;
    poseValue = 0.0f;
    pitchPoseValue = 0.0f;
    landingHeld = 0;
    hardLanding = 0;
    landingTimer = fallPeak = 0.0f;
    fallStartHeight = -9999.0f;
    levelLanding = 0;
    landingHoldTimer = 0.0f;
    trickDelay = 0.0f;
    // Both here and in clearPose the chain delay restarts at 0.5, not at the member's default of
    // 0.
    trickChainDelay = 0.5f;
    trickHoldTime = 0.0f;
    lazyBoy = superMan = nackNackLeft = nackNackRight = 0;
    trickScored = chainScored = trickCompleted = 0;
    trickPhase = chainPhase = chainExit = 0;
    wheelValue = wheelValueB = 0.0f;
    // A unit draw u gives 10 + 15u seconds; u = 0.4 gives 16 s.
    glanceDelay = 10.0f + 15.0f * elRandom::nextUnit(sharedRandom);
    lookHoldOff = 0.0f;
    prevLookFlag = 0;
    lookByte = 1;
    lookWord = 0;
}

void gaCarDriverAnimState::clearPose() {
    trickDelay = 0.0f;
    trickChainDelay = 0.5f;
    trickHoldTime = 0.0f;
    lazyBoy = superMan = nackNackLeft = nackNackRight = 0;
    trickScored = chainScored = trickCompleted = 0;
    trickPhase = chainPhase = chainExit = 0;
}
