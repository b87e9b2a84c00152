#pragma once
// What the stunt scoring and the precision bonus reach of the rest of the game:
// the cars they watch, the race statistics they score through, the HUD's points
// log and button prompt, sounds, achievements and the game's time scale. The
// default host answers through the game's managers; tests install a recording
// one. Every operation has a harmless default, so a part of the game that does
// not exist yet leaves its call inert.
#include <cstdint>

#include "engine/core/math/vec.h"

// One local player's car as the precision bonus sees it.
struct gaPrecisionCar {
    elVec3 position;
    elVec3 right{1, 0, 0};
    elVec3 up{0, 1, 0};
    // Metres per second.
    float speed = 0.0f;
    // The vehicle's radius.
    float radius = 0.0f;
    // The car touched something in the current physics step.
    bool touched = false;
};

// The first local player's car as the stunt tracker sees it, read once per update.
struct gaStuntCar {
    elVec3 position;
    // World axes of the car: right, up, forward.
    elVec3 right{1, 0, 0};
    elVec3 up{0, 1, 0};
    elVec3 forward{0, 0, 1};
    elVec3 velocity;
    elVec3 angularVelocity;
    // The ground contact normal (meaningful on the ground).
    elVec3 contactNormal{0, 1, 0};
    // The vehicle reports ground contact.
    bool onGround = true;
    // Wheels down: front right, front left, rear right, rear left.
    bool wheelDown[4] = {true, true, true, true};
    // The three rotation accumulators (about right, up, forward), radians.
    float rotation[3] = {0, 0, 0};
    // 2 wheelie, 3 stoppie, anything else neither.
    int32_t wheelieState = 0;
    bool reversing = false;
    // The engine drives the car forward.
    bool drivingForward = false;
    bool brokenUp = false;
    // The player is active (racing), or the race state is 4.
    bool playerActive = true;
    // Steering input -1..1.
    float steering = 0.0f;
    // The car's drift value against its "DriftThreshold", and the further value
    // that must not exceed 0.9.
    float driftValue = 0.0f;
    float driftThreshold = 1.0f;
    float driftLimitValue = 0.0f;
    // Current power kind, and the power kinds the car can use (bit k for kind k).
    int32_t powerKind = 0;
    int32_t usablePower = 0;
    bool canUsePower(int32_t kind) const { return kind >= 0 && kind < 31 && (usablePower >> kind & 1) != 0; }
    // The player's speed at the race start (m/s).
    float startSpeed = 0.0f;
    // The local player's placement grace flag.
    bool inGrace = false;
};

// The special-button inputs of the first control record.
struct gaStuntButtons {
    bool special = false;
    // Air-trick buttons A and B as the input settings map them.
    bool trickA = false;
    bool trickB = false;
};

class gaStuntHost {
public:
    virtual ~gaStuntHost() = default;

    // The installed host (the game's until a test installs its own).
    static gaStuntHost& current();
    // Installs a host; null restores the game's. Returns the previous one.
    static gaStuntHost* install(gaStuntHost* host);

    // --- time and the race ---
    virtual float frameTime();
    // The unscaled frame time (slow motion counts down in it).
    virtual float realFrameTime();
    virtual float raceClock();
    // The race manager's race-over, paused or go-to-results flag.
    virtual bool raceHalted();
    // In the hub (state 30).
    virtual bool inHub();
    virtual int32_t eventType();
    // The event set-up's mode (0 hub, 1 event, 2 ...).
    virtual int32_t eventMode();
    virtual int32_t driverColour();
    // The event's values read by the tracker.
    virtual float airSlowdownTime();
    virtual bool allowAirSlowMotion();
    virtual float wheelieChainPerSec();
    virtual float stoppieChainPerSec();
    virtual int32_t eventStart();
    virtual float timeScale();
    virtual void setTimeScale(float scale);

    // --- cars ---
    virtual int32_t localPlayerCount();
    virtual bool precisionCar(int32_t player, gaPrecisionCar& out);
    // A sphere of a radius cast from a point along a unit direction over a length;
    // true with the first hit point when it hit something.
    virtual bool probe(const elVec3& from, const elVec3& direction, float radius, float length, elVec3& hit);
    virtual bool stuntCar(gaStuntCar& out);
    virtual void consumeQuarterTurn(int32_t axis);
    virtual void setSpeedScale(float target, float seconds);
    virtual float speedScale();
    virtual void shakeCamera(const elVec3& direction, float strength);
    virtual void setSpecialValue(float value);
    virtual void enablePowerRam();
    virtual void powerRamStep();
    virtual void powerRamResponseOff();
    virtual void clearInGrace();
    virtual gaStuntButtons buttons();
    // The blue driver's drift grace as the vehicles read it: the spin of the
    // blue special about the car's up axis (radians, 0 when none) and whether
    // the grace time runs.
    virtual void shareDriftGrace(float spinAngle, bool graceRunning);

    // --- statistics (the first local player unless a player is named) ---
    // Scores a points message; the points given (0 for none).
    virtual int32_t scoreMessage(int32_t id, int32_t player, float value);
    virtual int32_t scoreMessageWithVoice(int32_t id, float value, int32_t voiceEvent);
    // Fixed points; voice event 13 when points were given.
    virtual int32_t scoreFixedMessage(int32_t id, int32_t points);
    // The points a message is worth at a value.
    virtual int32_t messagePoints(int32_t id, float value);
    virtual void extendCombo(int32_t id);
    virtual int32_t comboMultiplier();
    virtual void setComboMultiplier(int32_t n);
    virtual void addComboBonus();
    virtual void setComboTimer(float seconds);
    virtual float chainDuration();
    virtual void recordLongestJump(float feet);
    virtual void addAirTime(float seconds);
    virtual void recordLongestWheelie(float seconds);
    virtual void recordLongestStoppie(float seconds);
    virtual void offerTwoWheelTime(float seconds);
    virtual void startTwoWheelRun();
    virtual void commitCombo(bool withVoice);
    virtual void countSpecialArmed();
    virtual void countSpecialUsed();
    virtual void voice(int32_t event);
    virtual void award(int32_t achievement);
    virtual void playSound(const char* name);
    virtual bool isLocked(const char* unlockKey);

    // --- the HUD's points log and button prompt ---
    virtual bool hasPointsLog();
    virtual void postMessage(int32_t channel, const float* trackedValue);
    virtual void freezeTrackedValue(const float* trackedValue);
    // The chain is on show (active with display value 1.0), and it has expired.
    virtual bool chainShowing();
    virtual bool chainExpired();
    virtual bool chainUnfinished();
    virtual void endChain(int32_t flag);
    virtual void hideAndShowHud(int32_t reason);
    // The points log's three totals.
    virtual int32_t pointsTotal(int32_t which);
    virtual int32_t promptState();
    virtual void setPromptState(int32_t state);
    // The HUD message groups' chain flag.
    virtual bool messageChainFlag();
};
