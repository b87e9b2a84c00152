#pragma once
// The race as the triggers see it, answered through the player list, the race
// manager and the event set-up (car index = player index).
#include <map>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/memory/ssp.h"
#include "game/trigger/triggerrace.h"

class gaRaceTriggerRace final : public gaTriggerRace {
public:
    int32_t playerCount() const override;
    bool carBody(int32_t car, elMatrix43& transform, elVec3& boxOffset, elVec3& boxSize,
                 elVec3& velocity) const override;
    bool isLocal(int32_t car) const override;
    int32_t firstLocalCar() const override;
    // The drag race's parachute zone arms the first local player's deploy button.
    void setParachuteAllowed(int32_t car, bool allowed) override;
    int32_t cameraView(int32_t car) const override;
    // The level's ground under a gate: the first static hit along the ray.
    bool groundRay(const elVec3& from, const elVec3& to, elVec3& point, elVec3& normal) const override;
    // Width of a model node's box as the graphics device measures it.
    float modelNodeWidth(const char* model, const char* node) const override;
    int32_t viewCount() const override;
    // The game's reflection view (slot 1) exists: culling volumes also cull it.
    bool hasSecondView() const override;
    int32_t completedLaps(int32_t car) const override;
    int32_t currentLap(int32_t car) const override;
    bool raceDistance(int32_t car, float& distance) const override;
    float speed(int32_t car) const override;
    bool isInContact(int32_t car) const override;
    bool isRacing(int32_t car) const override;
    int32_t rank(int32_t car) const override;
    int32_t rankedCar(int32_t position) const override;
    void setResult(int32_t car, float value, bool flag) override;
    void setVisible(int32_t car, bool on) override;
    void forceToStop(int32_t car, float duration, float delay) override;
    bool isForcedStopDone(int32_t car) const override;
    void setSkidOut(int32_t car, bool on) override;
    void wipeOut(int32_t car) override;
    // The drag race's end line: the local player's finish timer and player 0's
    // finished mark.
    void setFinishTimer(int32_t car, float seconds) override;
    void setDragRaceFinished() override;
    void requestReset(int32_t car, bool on) override;
    bool hasStats(int32_t car) const override;
    bool firstLocalTransform(elMatrix43& out) const override;
    void setRaceEnded() override;
    void setRaceFinished() override;
    bool isLive() const override;
    float countdownClock() const override;
    float raceClock() const override;
    void setEndRaceCountdown(float seconds) override;
    void addTimeBonus(float seconds) override;
    void clearRestart() override;
    uint32_t lapCount() const override;
    std::string eventName() const override;
    int32_t eventType() const override;
    int32_t driverColour() const override;
    float timeReward() const override;
    // The profile's effects volume and its voice volume (the groups other than
    // music and effects), as scales; 1 without a save game.
    float profileEffectsVolume() const override;
    float profileVolume() const override;
    uint32_t& randomWord() override;
    // The small trigger kinds' calls that reach a built side today.
    void enterDeathPlane(int32_t car) override;
    void setReverb(bool on, float intensity) override;
    // The camera cuts' time scale and control mask; the snapshot triggers' capture.
    void setTimeScale(float scale) override;
    void setControlMask(uint32_t mask) override;
    void requestSnapshot(int32_t kind) override;
    bool actionPressed(int32_t device) const override;
    gaCameraController* cameraController(int32_t car) const override;
    bool hasControls(int32_t car) const override;
    void disableControls(int32_t car) override;
    void setControlsOn(int32_t car, bool on) override;
    void crash(int32_t car) override;
    void scaleVelocity(int32_t car, float factor) override;
    float randomUnitMT() override;
    int32_t randomIntMT(int32_t lo, int32_t hi) override;
    // Sounds through the engine's audio manager and the game's sound table.
    void loadSound(const char* name) override;
    void playSound(const char* name, float volume, float pitch, float channelVolume) override;
    bool startLoopSound(const char* entry) override;
    void placeLoopSound(const char* entry, const elVec3& position) override;
    void stopLoopSound(const char* entry) override;
    // Pickup sounds through the level sound manager: pool 0 and sound-table one-shots.
    void playPooledSound(int32_t groupMask, float volume) override;
    void playSoundAt(const char* name, const elVec3& position) override;
    // The scene swapper's pending scene path (triggercarops.cpp).
    std::string pendingScenePath() const override;
    void setPendingScenePath(const std::string& path) override;
    // Flame gates: the player's heat (the burnout meter) and the car's fire;
    // drift gates: the car's gate timer and flag.
    void addHeat(int32_t car, int32_t heat) override;
    void setOnFire(int32_t car, float seconds) override;
    void setGateTimer(int32_t car, float seconds) override;
    // The aligner pads' hold on the vehicle body.
    void setCarMotion(int32_t car, const elMatrix43& transform, const elVec3& velocity, bool zeroSpin) override;
    void setRayExcluded(int32_t car, bool excluded) override;
    void zeroSpin(int32_t car) override;
    void holdSteering(int32_t car) override;
    bool airResistance() const override;
    // The drag-race end's fixed shot (camera 19) from the current camera's
    // place and field of view, looking at the car; false when it already
    // shows or is asked for, or without a camera controller.
    bool showFinishCamera(int32_t car) override;
    // Message scoring through the data tracker and the message groups, and
    // the model questions through the graphics device (triggerqueries.cpp).
    void scoreMessage(int32_t message, float value, int32_t car) override;
    void addMessageScore(int32_t car, int32_t message, int32_t points, int32_t flag, int32_t count) override;
    bool messageAllowed(int32_t message) const override;
    int32_t messagePriority(int32_t message) const override;
    void extendCombo(int32_t car, int32_t message) override;
    void touchCombo() override;
    std::vector<std::string> modelNodeNames(const char* model) const override;
    float modelAnimationLength(const char* model) const override;
    bool modelNodeBox(const char* model, const char* node, elVec3& a, elVec3& b) const override;
    void preloadModel(const char* model) override;
    elVec3 modelExtent(const char* model) const override;

    // The players', level's and race's fields the small kinds, camera
    // triggers, exit plate and gates ask for (triggerplayerstate.cpp).
    void setAirCircle(int32_t car, bool inside, float graceSeconds) override;
    void changeBloomCount(int32_t car, int32_t delta) override;
    bool cameraBlocked(int32_t car) const override;
    bool inForcedStopOrSkidOut(int32_t car) const override;
    bool isExiting(int32_t car) const override;
    void setExiting(int32_t car) override;
    void overrideControls(int32_t car, float brake, float steer) override;
    bool exitTriggersFail() const override;
    void markFailed(int32_t car) override;
    bool wallOfDeathWaiting() const override;
    void setWallOfDeathExit(bool oneWay, float height) override;
    bool trackDistance(const elVec3& position, float& distance) const override;
    float pathLength() const override;
    float startDistance() const override;
    bool hasHud(int32_t car) const override;
    void setHudHidden(int32_t car, int32_t reason, bool hidden) override;
    int32_t buttonPromptState() const override;
    void setButtonPromptState(int32_t state) override;
    void disableThrottle(int32_t car) override;
    int32_t eliminationPosition(int32_t car) const override;
    void setEliminationPosition(int32_t car, int32_t position) override;
    void addSpeedCheck(int32_t car, float mph) override;
    int32_t ghostCount() const override;
    void setGhostMultiplier(int32_t ghost, float value) override;
    float eliminationMultiplier(int32_t ghost) const override;
    bool isDrifting(int32_t car) const override;
    void countUniversalPickupPlaced() override;
    void addUniversalPickup(int32_t car) override;
    void clearMagic(int32_t car) override;

private:
    std::map<std::string, elSSP<elAudio>> m_loops;
};

// Props whose record has a trigger type get their trigger volume: the props'
// trigger maker and the volume's knock go through here.
void gaInstallPropTriggers();

// The pickups' boost, token register, hot-seat and lock questions and the
// level token count (called by gaInstallPropTriggers).
void gaInstallPickupServices();

// The universal trigger's effects, animated objects, obstacles and sounds in
// the running game.
void gaInstallUniversalServices();
