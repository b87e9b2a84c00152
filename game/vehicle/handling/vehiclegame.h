#pragma once
// What the handling model reads of the game around it: the player that owns
// a vehicle, and the event set-up and race manager values it tests. The
// player record implements gaVehicleOwner; the areas that own the values
// keep gaVehicleGameState up to date (tests set it directly).

#include <cstdint>

#include "engine/core/math/vec.h"

class gaVehicleOwner {
public:
    virtual ~gaVehicleOwner() = default;
    // 0 car; 1, 2, 3, 5, 6 motorbikes; 4 snow bike; 7 swing-arm vehicle;
    // 8 jet car; 9 to 12 further cars.
    virtual int32_t vehicleKind() const = 0;
    virtual bool isLocal() const = 0;
    virtual bool isInputFrozen() const = 0;

    // The player's respawn request.
    virtual void requestRespawn() {}
    // The car lies stuck on its side or roof: it is put back on its wheels (a
    // respawn that the race notes as the car righted).
    virtual void rightCar() { requestRespawn(); }
    // The player's push (enabled flag and strength).
    virtual float pushStrength() const { return 0.0f; }
    // Direction of the player's current camera.
    virtual elVec3 cameraDirection() const { return elVec3(0, 0, 1); }
    // A boost ended while the chase camera looks on.
    virtual void onBoostReleased() {}
    // The wrecked notification.
    virtual void onWrecked() {}
    // The local player's crash.
    virtual void crash() {}
    // Health, 0 to the maximum.
    virtual float health() const { return 1.0f; }
    virtual float maxHealth() const { return 1.0f; }
    virtual void setHealth(float value) {}
    // A scored impact ends the stunt chain of the points log, or plays the
    // voice-over event in the crash events.
    virtual void endStuntChain() {}
    virtual void playVoiceEvent(int32_t event) {}
    virtual void addSurfaceImpact(int32_t kind, const elVec3& normal, const elVec3& point, float strength) {}
    // The race's rolled-over flag.
    virtual void setRolledOver() {}
    // Race statistics.
    virtual void addAirTime(float seconds) {}
    virtual void addGroundDistance(float metres) {}
    virtual void offerDriftTime(float seconds) {}
    virtual void countTokenPickup() {}

    static bool isMotorbikeKind(int32_t kind) {
        return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 6;
    }
};

struct gaVehicleGameState {
    // Handed over by the level load, before the vehicles are built.
    int32_t eventType = -1;       // the event set-up's current event type (0 to 31)
    bool eventInfoFlag = false;   // the current event record's stunts flag ("enableStunts")
    int32_t eventKindWord = 0;    // the current event record's kind ("game"; 0 an event played in the hub)
    bool inHub = false;           // the level is the hub (event set-up mode 0)
    // Handed over by the race before the vehicles step and when it resets.
    int32_t raceStatus = 0;       // the race manager's status word (non-zero: warm start); nothing sets it
    bool raceRunning = false;     // the race clock runs: started and not finished, or the hub
    float raceClock = 0.0f;       // seconds since the race clock started
    int32_t raceStep = 0;         // the race manager's step counter; nothing sets it
    int32_t finalStep = -1;       // the race's final step number; nothing sets it
    bool levelDebug = false;      // the level environment's debug displays are on; nothing sets it
    // Handed over by the stunt tracker's update and reset.
    float driftGraceAngle = 0.0f; // turn of the model transform by the blue driver's special spin
    bool graceTimerActive = false; // the blue driver's drift grace time runs
    float graceBalance = 0.0f;    // the drift grace timer's balance value; nothing sets it
    uint32_t randomState = 1;     // the game's shared generator word
};

extern gaVehicleGameState gaVehicleGame;

// Where the handling model's debug lines go (the graphics device's debug
// text in the game); nothing is printed while it is null.
extern void (*gaVehicleDebugText)(const char* line);
