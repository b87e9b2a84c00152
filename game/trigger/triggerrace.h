// gaTriggerRace: the race as the triggers see it.
//
// Triggers read and steer the players, the race manager, the event set-up and
// the input manager's restart flags. Those live in the game flow; this one
// narrow interface is what the trigger code calls, so the flow side implements
// it over its player list and race manager and tests implement it with plain
// records. Without an installed race the triggers see no cars and change
// nothing outside themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"

class gaCameraController;

class gaTriggerRace {
public:
    virtual ~gaTriggerRace() = default;

    static gaTriggerRace* instance() { return s_instance; }
    static void setInstance(gaTriggerRace* race) { s_instance = race; }

    // --- players, by car index -----------------------------------------
    // Players of the race (the manager holds at most 12 of them).
    virtual int32_t playerCount() const { return 0; }
    // The car's world transform, the centre offset and size of its collision
    // box and its body's linear velocity; false without a vehicle.
    virtual bool carBody(int32_t car, elMatrix43& transform, elVec3& boxOffset, elVec3& boxSize,
                         elVec3& velocity) const {
        return false;
    }
    virtual bool isLocal(int32_t car) const { return false; }
    // Car of the first local player, -1 when the race has none.
    virtual int32_t firstLocalCar() const { return -1; }
    // The player view the car's camera shows, -1 without a camera controller.
    virtual int32_t cameraView(int32_t car) const { return -1; }
    // Number of player views of the game, and whether it has a second view.
    virtual int32_t viewCount() const { return 1; }
    virtual bool hasSecondView() const { return false; }
    // Path tracking: completed laps (-1 without tracking), current lap and race distance.
    virtual int32_t completedLaps(int32_t car) const { return -1; }
    virtual int32_t currentLap(int32_t car) const { return -1; }
    virtual bool raceDistance(int32_t car, float& distance) const { return false; }
    virtual float speed(int32_t car) const { return 0.0f; }  // m/s
    virtual bool isInContact(int32_t car) const { return false; }
    virtual bool isDrifting(int32_t car) const { return false; }
    virtual bool hasHud(int32_t car) const { return false; }
    virtual bool isRacing(int32_t car) const { return false; }
    // Position in the ranking (0 = leading), -1 when not ranked.
    virtual int32_t rank(int32_t car) const { return -1; }
    // Car at a ranking position, -1 past the ranking's end.
    virtual int32_t rankedCar(int32_t position) const { return -1; }
    virtual int32_t ghostCount() const { return 0; }

    virtual void setResult(int32_t car, float value, bool flag) {}
    virtual void setVisible(int32_t car, bool on) {}
    virtual void forceToStop(int32_t car, float duration, float delay) {}
    virtual bool isForcedStopDone(int32_t car) const { return false; }
    virtual void setSkidOut(int32_t car, bool on) {}
    virtual void wipeOut(int32_t car) {}
    virtual void requestReset(int32_t car, bool on) {}
    virtual void clearAutoRecover(int32_t car) {}
    virtual void disableThrottle(int32_t car) {}
    virtual void clearMagic(int32_t car) {}
    // Race statistics: the elimination position (negative: none) and the speed-check sum.
    virtual bool hasStats(int32_t car) const { return false; }
    virtual int32_t eliminationPosition(int32_t car) const { return -1; }
    virtual void setEliminationPosition(int32_t car, int32_t position) {}
    virtual void addSpeedCheck(int32_t car, float mph) {}
    virtual void setGhostMultiplier(int32_t ghost, float value) {}
    // The first local player's transform (the drone faces it).
    virtual bool firstLocalTransform(elMatrix43& out) const { return false; }

    // --- race manager ----------------------------------------------------
    virtual void setRaceEnded() {}
    virtual void setRaceFinished() {}
    virtual bool isLive() const { return false; }
    virtual float countdownClock() const { return 0.0f; }
    virtual float raceClock() const { return 0.0f; }
    virtual void setEndRaceCountdown(float seconds) {}
    virtual void addTimeBonus(float seconds) {}
    // Input manager: no restart after a decided finish.
    virtual void clearRestart() {}

    // --- event set-up -----------------------------------------------------
    virtual uint32_t lapCount() const { return 1; }
    virtual std::string eventName() const { return std::string(); }
    virtual int32_t eventType() const { return 0; }
    virtual int32_t driverColour() const { return 0; }
    virtual float timeReward() const { return 0.0f; }
    virtual float eliminationMultiplier(int32_t ghost) const { return 1.0f; }

    // --- path ---------------------------------------------------------------
    // Distance along the path at a position, the path length and start distance.
    virtual bool trackDistance(const elVec3& position, float& distance) const { return false; }
    virtual float pathLength() const { return 0.0f; }
    virtual float startDistance() const { return 0.0f; }

    // --- scoring ----------------------------------------------------------
    virtual void scoreMessage(int32_t message, float value, int32_t car) {}
    virtual void addMessageScore(int32_t car, int32_t message, int32_t points, int32_t flag, int32_t count) {}
    virtual bool messageAllowed(int32_t message) const { return false; }
    virtual int32_t messagePriority(int32_t message) const { return -1; }
    virtual void extendCombo(int32_t car, int32_t message) {}
    virtual void touchCombo() {}
    virtual bool comboHeld(int32_t car) const { return false; }

    // --- world, models and sounds ----------------------------------------
    // A physics ray from one point to another against the ground (collision
    // mask 4); the first hit's point and surface normal.
    virtual bool groundRay(const elVec3& from, const elVec3& to, elVec3& point, elVec3& normal) const { return false; }
    // Width of a named node's bounding box in a model, 0 when unknown.
    virtual float modelNodeWidth(const char* model, const char* node) const { return 0.0f; }
    // The audio manager's pre-load and one-shot play of a sound by name; the
    // channel volume is written into all four channels of the played sound.
    virtual void loadSound(const char* name) {}
    virtual void playSound(const char* name, float volume, float pitch, float channelVolume) {}
    // The current profile's effects volume and its volume of the other groups.
    virtual float profileEffectsVolume() const { return 1.0f; }
    virtual float profileVolume() const { return 1.0f; }
    // A looping sound made from a "config/audio" entry: false when the entry
    // is absent; placed every update; stopped and released.
    virtual bool startLoopSound(const char* entry) { return false; }
    virtual void placeLoopSound(const char* entry, const elVec3& position) {}
    virtual void stopLoopSound(const char* entry) {}

    // --- what the small trigger kinds set on players and the race ------------
    // The specials record's in-circle flag and circle grace time.
    virtual void setAirCircle(int32_t car, bool inside, float graceSeconds) {}
    // The level's bloom-volume count of the car's local player, raised (+1) or lowered (-1).
    virtual void changeBloomCount(int32_t car, int32_t delta) {}
    // The player's entered-death-plane flag (its update kills and respawns the car).
    virtual void enterDeathPlane(int32_t car) {}
    // Drag-race end: the car's finish timer and player 0's drag-race-finished flag.
    virtual void setFinishTimer(int32_t car, float seconds) {}
    virtual void setDragRaceFinished() {}
    // Points the car's camera at a fixed shot (camera 19) looking at the car
    // unless it already shows or has asked for one; false without a camera
    // controller. Sets the player's finish-camera flag when it switched.
    virtual bool showFinishCamera(int32_t car) { return false; }
    // The race manager's duel-stop flag; the first local player's parachute
    // flags and the HUD press-button prompt state.
    virtual bool duelStopped() const { return false; }
    virtual void setParachuteAllowed(int32_t car, bool allowed) {}
    virtual void clearParachuteState(int32_t car) {}
    virtual int32_t buttonPromptState() const { return 0; }
    virtual void setButtonPromptState(int32_t state) {}
    // The scene swapper's pending scene path (empty when none) and the
    // snapshot object's request.
    virtual std::string pendingScenePath() const { return std::string(); }
    virtual void setPendingScenePath(const std::string& path) {}
    virtual void requestSnapshot(int32_t kind) {}
    // The audio manager's reverb (group mask 48).
    virtual void setReverb(bool on, float intensity) {}
    // Whether the input device of that index newly pressed the action button.
    virtual bool actionPressed(int32_t device) const { return false; }

    // --- cameras, time and controls ------------------------------------------
    // The car's player's camera controller, null without one.
    virtual gaCameraController* cameraController(int32_t car) const { return nullptr; }
    // The player's camera-block time is running (camera triggers wait).
    virtual bool cameraBlocked(int32_t car) const { return false; }
    // The race manager's control mask (127: every control).
    virtual void setControlMask(uint32_t mask) {}
    // Hides or shows the car's player's HUD for a reason.
    virtual void setHudHidden(int32_t car, int32_t reason, bool hidden) {}
    // The game's time scale (applies with fewer than two local players).
    virtual void setTimeScale(float scale) {}

    // --- the exit plate's calls ---------------------------------------------------
    // The player is in a forced stop or a skid-out already.
    virtual bool inForcedStopOrSkidOut(int32_t car) const { return false; }
    // The player's exiting flag (set once the exit's fixed shot is taken).
    virtual bool isExiting(int32_t car) const { return false; }
    virtual void setExiting(int32_t car) {}
    // The player has local controls; switching them off.
    virtual bool hasControls(int32_t car) const { return false; }
    virtual void disableControls(int32_t car) {}
    // Overrides the vehicle's controls: action flag set, brake and steering.
    virtual void overrideControls(int32_t car, float brake, float steer) {}
    virtual void crash(int32_t car) {}
    // The vehicle's linear velocity scaled.
    virtual void scaleVelocity(int32_t car, float factor) {}
    // The wall-of-death run has not started (elapsed below its start delay).
    virtual bool wallOfDeathWaiting() const { return false; }
    // The wall-of-death manager hears of the exit plate: one-way flag and height.
    virtual void setWallOfDeathExit(bool oneWay, float height) {}
    // The event's "exitTriggersFail" setting and marking a car's statistics failed.
    virtual bool exitTriggersFail() const { return false; }
    virtual void markFailed(int32_t car) {}

    // --- models ---------------------------------------------------------------------
    // Node names of a model in node order, its animation length (s), its
    // extent vector and the box of a named node of a model; empty/0/false
    // when unknown.
    virtual std::vector<std::string> modelNodeNames(const char* model) const { return {}; }
    virtual float modelAnimationLength(const char* model) const { return 0.0f; }
    virtual elVec3 modelExtent(const char* model) const { return elVec3(); }
    virtual bool modelNodeBox(const char* model, const char* node, elVec3& a, elVec3& b) const { return false; }
    virtual void preloadModel(const char* model) {}

    // --- drift, fire and pickups ----------------------------------------------------
    // The game's MT19937: a unit draw and a whole number in [lo, hi].
    virtual float randomUnitMT() { return 0.0f; }
    virtual int32_t randomIntMT(int32_t lo, int32_t hi) { return lo; }
    // The car's gate timer and gate flag (drift gates).
    virtual void setGateTimer(int32_t car, float seconds) {}
    // The player's heat (never below 0) and the car's on-fire timer.
    virtual void addHeat(int32_t car, int32_t heat) {}
    virtual void setOnFire(int32_t car, float seconds) {}
    // The aligner's hold on a car: pose and velocity (angular velocity zeroed
    // when asked), ray-test exclusion, controls, steering hold.
    virtual void setCarMotion(int32_t car, const elMatrix43& transform, const elVec3& velocity, bool zeroSpin) {}
    virtual void setRayExcluded(int32_t car, bool excluded) {}
    virtual void setControlsOn(int32_t car, bool on) {}
    virtual void zeroSpin(int32_t car) {}
    virtual void holdSteering(int32_t car) {}
    // The event's "airResistance" flag.
    virtual bool airResistance() const { return false; }
    // The sound manager's pooled sound without position, and a config sound at a position.
    virtual void playPooledSound(int32_t id, float volume) {}
    virtual void playSoundAt(const char* name, const elVec3& position) {}
    // Universal pickups: the data tracker's count of the race's pickups and
    // the player's statistics.
    virtual void countUniversalPickupPlaced() {}
    virtual void addUniversalPickup(int32_t car) {}

    // --- shared random word (the game object's) -------------------------
    virtual uint32_t& randomWord() { return m_randomWord; }

private:
    uint32_t m_randomWord = 1;
    static inline gaTriggerRace* s_instance = nullptr;
};
