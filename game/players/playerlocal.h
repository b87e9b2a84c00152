#pragma once
// A human player on one controller: every frame it takes the player's control
// record from the game input manager, filters it by the race's rules (controls
// off, forced stop, skid-out), hands it to its handling model, keeps the top
// speed and the time since the last placement, and runs the respawn fade.
// Crashes, skid-outs and forced stops are in crashes.cpp.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "game/input/playercontrols.h"
#include "game/players/playerbase.h"

class gaGhost;
class gaTriggerBase;

class gaPlayerLocal : public gaPlayerBase {
public:
    static constexpr float kRespawnFadeSeconds = 0.4f;
    static constexpr float kIdleCap = 999.0f;

    explicit gaPlayerLocal(int32_t index);
    ~gaPlayerLocal() override;

    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return controlsDisabled != 0; }
    void crash() override { crash(true); }
    int32_t getLocalIndex() const override;
    gaVehiclePhys* getVehicle() const override { return vehicle; }
    void createVehicle() override;
    void releaseVehicle() override;
    void onRaceStart() override;
    void resetForRace(bool clearResult) override;
    void placeAt(const elMatrix43& transform, const elVec3& velocity) override;
    void update(float dt) override;
    void requestRespawn(bool on) override;
    using gaPlayerBase::requestRespawn;
    float getFadeTime() const override { return fadeTime; }
    float getTrackLookAhead() const override { return 56.0f; }
    void onWorldContact() override { worldContact = 1; }
    bool isCrashed() const override { return crashed != 0; }
    void respawnAtNearestPoint() override;
    void updateTimers(float dt) override;

    // The filtering of this frame's record and its hand-over to the vehicle.
    void applyControls(float dt);
    // Grace time after a placement: 2 s for event types 2, 7, 19, 27 and 28.
    bool isWithinGraceTime() const;

    gaGhost* getGhost() const { return ghost.get(); }
    // One frame of the player's ghost: recorded in drive modes 0 and 3 while it records.
    void stepGhost(float dt);
    // The drag race's distance still to go, in feet: the distance from the car to
    // the plane of the level's end line less the collision box radius; 0 for a
    // player over the line (unless its ghost drives it), 777 yards without a line.
    static float dragRaceDistanceFeet(const gaTriggerBase* endLine, const elVec3& carPosition, float boxRadius,
                                      bool done, int32_t driveMode);
    // The goal distances of this frame into the race statistics (drag race).
    // A drag run ends where the car came to rest: while it backs away from
    // there (the brake held on at the stop selects reverse), its distance to go
    // stays the one it stopped at.
    void updateGoalDistances();
    // The car has come to rest: it stands still, or it came to rest since an
    // earlier update and has not gone forward since. The brake held on at a
    // stop selects reverse at once, so the car can pass through rest between
    // two updates and back away, never seen standing still.
    bool hasComeToRest() const override;
    // Each update: whether the car came to rest since the last one, or goes
    // forward again.
    void trackRest();
    // Whether a velocity changing from `from` to `to` along a straight line
    // comes within kRestSpeed of rest on the way.
    static bool passesThroughRest(const elVec3& from, const elVec3& to);
    // The distance the player drove this frame, added to its race statistics
    // while the race counts and the player's controls drive the car.
    void countDistance(float dt);

    // Crashes, skid-outs and forced stops.
    void crash(bool on);
    void wipeOut(bool on);
    void startCrashEffects();
    void endCrash();
    void updateCrashTimer(float dt);
    void setSkidOut(bool on);
    void skidOutStep(float dt);
    void forceToStop(float seconds, float hold);
    void forcedStopStep(float dt);
    bool isForcedStopDone() const;

    gaVehiclePhys* vehicle = nullptr;
    int32_t driveMode = 0;
    gaPlayerControls controls;
    int32_t pad = 0;
    int32_t padPlusOne = 1;
    int32_t setupValue = 0;
    float lapStartTime = 0.0f;
    int32_t playerIndexCopy = 0;
    uint8_t controlsDisabled = 0;
    int32_t savedCameraId = 3;
    uint8_t controlsEnabled = 1;
    float pushTime = 0.0f;
    float pushTimeStart = 0.0f;
    float idleTime = 0.0f;
    float fadeTime = 0.0f;
    uint8_t hasGridSlot = 0;
    float lastCarHitTime = 0.0f;
    float lastCarSoundTime = -1.0f;
    float lastWorldSoundTime = -1.0f;
    uint8_t impactSoundsOn = 1;
    int32_t localIndex = 0;
    uint8_t stopRequested = 0;
    uint8_t worldContact = 0;
    // Channel enables: throttle, pedal3, brake, handbrake.
    uint8_t channelEnabled[4] = {1, 1, 1, 1};
    // Crash and stop state.
    uint8_t crashed = 0;
    uint8_t crashRoll = 0;
    float crashTimer = -1.0f;
    uint8_t wipedOut = 0;
    uint8_t skidOut = 0;
    uint8_t skidSide = 0;
    // The car's wheel that came off when the burnout ended (-1 none).
    int32_t crashWheel = -1;
    uint8_t forcedStop = 0;
    float stopRate = 0.0f;
    float stopProgress = 0.0f;
    float stopHold = 0.0f;
    elVec3 stopVelocity;
    // The player's own run, recorded frame by frame.
    elSSP<gaGhost> ghost;
    float topSpeed = 0.0f;
    int32_t carNode = -1;
    uint8_t promptActive = 0;
    float failTimer = 0.0f;
    uint8_t promptShown = 0;
    // The drag-race end line switched this player's camera to its fixed shot.
    uint8_t finishCamera = 0;
    // The action button was down last frame (the parachute acts on a press).
    uint8_t actionHeld = 0;
    float timeSinceReset = 0.0f;
    uint8_t inGrace = 0;
    // The car's velocity at the last update, and whether it has come to rest
    // since it last went forward (trackRest).
    elVec3 restCheckVelocity;
    uint8_t cameToRest = 0;
    // The player's current camera id (0..; 1 free-fly and 2 ignore the analog
    // inputs); the camera side sets it.
    int32_t currentCameraId = 3;

    // The sounds, camera impacts and level effects a player starts; the game
    // answers them through the audio, camera and effects managers when those
    // exist. Tests record them.
    class Effects {
    public:
        virtual ~Effects() = default;
        virtual void playSound(const char* name) {}
        virtual void impactSound(int32_t kind, const elVec3& at, float strength) {}
        virtual void cameraImpact(int32_t player, const elVec3& direction, float strength, float cap) {}
        virtual void viewFade(int32_t player, float level, float seconds) {}
        virtual void crashEffect(int32_t player, float speed) {}
        // Hides (show false) or shows a local player's HUD for a reason.
        virtual void hudVisible(int32_t localPlayer, bool show, int32_t reason) {}
        // Places the first HUD's crash overlay over a fraction of the screen.
        virtual void placeCrashOverlay(float fx, float fy) {}
    };
    // The HUD is hidden for this reason while the player crashes.
    static constexpr int32_t kCrashHudReason = 2;
    static Effects& effects();
    static Effects* installEffects(Effects* e);
};
