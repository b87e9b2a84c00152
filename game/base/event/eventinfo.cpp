/*
 * Restores an event record and a predecessor record to their default values.
 */
#include "game/base/event/eventinfo.h"

// Afterwards every goal has type -1, so eventType() reads -1; the opponent multipliers are 1, the
// laps 100, and both indices -1 for none. Only exitTriggersFail among the flags starts at 1.
void gaEventInfo::reset() {
    groupName.reset();
    eventName.reset();
    vehicle.reset();
    vehicleParam.reset();
    game = -1;
    start = 0;
    art.reset();
    design.reset();
    time = 0.0f;
    timeBonusPtsPerSec = 0.0f;
    timeReward = 0.0f;
    airSlowdownTime = 0.0f;
    for (auto& row : opponentMultipliers)
        for (float& v : row) v = 1.0f;
    laps = 100;
    hudIcon = -1;
    replayAsGhost = 0;
    respawnAsRestart = 0;
    respawnAllowed = 0;
    airResistance = 0;
    stuntSlowMo = 0;
    timeDilationFactor = 2.0f;
    enableStunts = 0;
    useEliminationCountDown = 0;
    exitTriggersFail = 1;
    allowAirSloMo = 0;
    storyVideo.reset();
    opponents = 0;
    for (elName& w : wingVariants) w.reset();
    for (gaEventGoal& g : goals) g = gaEventGoal{};
    // The list is emptied, not reset record by record.
    predecessors.clear();
    eventIndex = -1;
    furtherIndex = -1;
    showInProgression = 0;
    excluded = 0;
    wheelieChainPerSec = 1.0f;
    stoppieChainPerSec = 1.0f;
    // The chain duration is the shared global default, 7 seconds.
    chainDurationTime = kDefaultChainDuration;
    eventOrder = 0;
}

void gaEventInfo::resetPredecessor(gaEventPredecessor& record) {
    record.group.reset();
    record.name.reset();
    record.requiredPoints = 0;
}
