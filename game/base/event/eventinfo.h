// One event record of the career: what the career configuration says about an event,
// and its progress in the current profile.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"

// The global default of the combo chain duration in seconds.
inline constexpr float kDefaultChainDuration = 7.0f;

struct gaEventGoal {
    // An event-type id (0..31), -1 for none.
    int32_t type = -1;
    float value = 0.0f;
    int32_t parameter = 0;
};

struct gaEventPredecessor {
    elName group;
    elName name;
    uint8_t requiredPoints = 0;
};

class gaEventInfo {
public:
    gaEventInfo() { reset(); }

    void reset();
    static void resetPredecessor(gaEventPredecessor& record);

    // The event type of a race: the type of the first goal.
    int32_t eventType() const { return goals[0].type; }

    // Progress in the current profile, through the event index into the progression
    // chunk's records. An index outside the chunk reads 0 and writes nothing.
    // Defined with the save model, which keeps the records (game/save/profileevents.cpp).
    // Writes the low four bits; marks the chunk changed when they differ.
    void setProgressState(int32_t state) const;
    int32_t getProgressState() const;
    // Bits 4..6.
    int32_t getProgressionGrade() const;
    // Writes the grade only when the stored one is lower, marking the chunk changed.
    void raiseProgressionGrade(int32_t grade) const;
    float getProgressionBest() const;

    elName groupName;
    elName eventName;
    elName vehicle;
    elName vehicleParam;
    int32_t game;
    int32_t start;
    elName art;
    elName design;
    float time;
    float timeBonusPtsPerSec;
    float timeReward;
    float airSlowdownTime;
    // opponentRB, opponentSM, opponentTT, opponentST: four values each, one per ghost.
    float opponentMultipliers[4][4];
    int32_t laps;
    int32_t hudIcon;
    uint8_t replayAsGhost;
    uint8_t respawnAsRestart;
    uint8_t respawnAllowed;
    uint8_t airResistance;
    uint8_t stuntSlowMo;
    float timeDilationFactor;
    uint8_t enableStunts;
    uint8_t useEliminationCountDown;
    uint8_t exitTriggersFail;
    uint8_t allowAirSloMo;
    elName storyVideo;
    uint8_t opponents;
    // wingsUp, wingsDown, oneWingUp, oneWingDown, noWings.
    elName wingVariants[5];
    gaEventGoal goals[3];
    std::vector<gaEventPredecessor> predecessors;
    int32_t eventIndex;
    int32_t furtherIndex;
    uint8_t showInProgression;
    uint8_t excluded;
    float wheelieChainPerSec;
    float stoppieChainPerSec;
    float chainDurationTime;
    int32_t eventOrder;
};
