#pragma once
// One racer of the running race: the owner of a vehicle (the visible car and
// the handling model), of a car-versus-car collision box and of its place on
// the path. It keeps health, result, the respawn state and short timers, and
// places the car on the grid or anywhere with a velocity. Local players
// (gaPlayerLocal) derive from it; the player list creates, updates, ranks and
// resets the players.
#include <cstdint>
#include <memory>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/camera/cameraplayer.h"
#include "game/vehicle/carowner.h"

class gaCar;
class gaCarParams;
class gaCollCar;
class gaVehiclePhys;
class gaPlayerBase;
struct gaPathNode;
class gaPlayerPathTracking;

// The cameras' view of a player.
class gaPlayerCameraView : public gaCameraPlayer {
public:
    explicit gaPlayerCameraView(gaPlayerBase& p) : player(p) {}
    bool isLocal() override;
    elMatrix43 getTransform() override;
    const char* getVehicleId() override;
    float getSpeed() override;
    elVec3 getVelocity() override;
    elVec3 getBoxSize() override;
    bool hasGroundContact() override;
    int32_t getWheelsOnGround() override;
    bool isReversing() override;
    bool isAcceleratorHeld() override;
    bool isBrakeHeld() override;
    float getCrashTime() override;
    bool isInActiveState() override;
    // Cameras: a new vehicle or vehicle record gives a new identity.
    int32_t getVehicleIdentity() override;
    bool isWrecked() override;
    gaPlayerBase& player;
};

class gaPlayerBase : public gaCarOwner {
public:
    // Kept as is: the grid look-ups and the control mask know eight players.
    static constexpr int32_t kMaxPlayers = 8;
    static constexpr float kStartType1Speed = 26.8224f;  // 60 mph

    explicit gaPlayerBase(int32_t index);
    ~gaPlayerBase() override;
    gaPlayerBase(const gaPlayerBase&) = delete;
    gaPlayerBase& operator=(const gaPlayerBase&) = delete;

    // gaVehicleOwner and gaCarOwner.
    int32_t vehicleKind() const override { return m_vehicleKind; }
    int32_t playerIndex() const override { return index; }
    void setVehicleKind(int32_t kind) override { m_vehicleKind = kind; }
    gaVehiclePhys* vehicle() const override { return getVehicle(); }
    bool isLocal() const override { return false; }
    bool isInputFrozen() const override { return false; }
    void requestRespawn() override { requestRespawn(true); }
    // A local player's car righted: an event passed after it earns its achievement.
    void rightCar() override;
    float health() const override { return healthValue; }
    float maxHealth() const override { return healthMax; }
    void setHealth(float value) override;
    // The visible car's rider lets go of the bars and is thrown.
    void onWrecked() override;
    // The car brings the box back once it is fully shown again.
    gaColl* carCollisionBox() const override;

    bool isGhost() const override { return false; }
    virtual int32_t getLocalIndex() const { return -1; }
    virtual const char* getName() const { return "NOID"; }
    virtual gaVehiclePhys* getVehicle() const { return nullptr; }
    bool ownsVehicle(const gaVehiclePhys* v) const { return v && v == getVehicle(); }

    // The vehicle id and record; looks the car parameters up.
    virtual void setVehicleInfo(const elName& id, int32_t livery, int32_t variant);
    virtual void createVehicle();
    virtual void releaseVehicle();
    virtual void setVisible(bool on);
    virtual void placeAtStart();
    virtual void onRaceStart() {}
    virtual void resetForRace(bool clearResult);
    virtual void placeAt(const elMatrix43& transform, const elVec3& velocity);
    virtual void update(float dt);
    virtual void requestRespawn(bool on) { respawnRequested = on ? 1 : 0; }
    virtual float getFadeTime() const { return 0.0f; }
    virtual void setResult(float value, bool lock);
    virtual void recordFinish();
    virtual void respawnAtNearestPoint();
    // Hands in the node to respawn at and respawns there.
    void setRespawnNode(gaPathNode* node);
    // Where respawnAtNearestPoint places the car.
    elMatrix43 respawnTransform() const;
    virtual void onLapCompleted() {}
    virtual void updateTimers(float dt);
    virtual float getTrackLookAhead() const { return 0.0f; }
    virtual void onWorldContact() {}
    bool isCrashed() const override { return false; }

    bool isInActiveState() const;
    void respawnAt(const elMatrix43& transform) { placeAt(transform, elVec3()); }
    void startGhostTime(float seconds);
    void startImmunity(float seconds);
    float getRespawnDelay() const;
    // The collision box grows sideways between 120 and 220 mph.
    void updateSpeedEffects();
    // The start transform of a grid slot for this player.
    elMatrix43 gridTransform() const;
    virtual float speed() const;
    // The speed along the car's heading: below 0 while it backs away.
    float forwardSpeed() const;
    // Below this speed (m/s) a car stands still.
    static constexpr float kRestSpeed = 0.01f;
    // Whether the car has come to rest (below kRestSpeed).
    virtual bool hasComeToRest() const { return speed() < kRestSpeed; }
    elVec3 position() const;

    static float healthMaxForClass(int32_t vehicleClass);

    int32_t lapCount = 1;
    float respawnTimer = 0.0f;
    float healthValue = 400.0f;
    float healthMax = 400.0f;
    // Counts the vehicles the player was given (the cameras reset on a change).
    int32_t vehicleGeneration = 0;
    int32_t index = 0;
    float contactRate = 0.0f;
    float hitRate = 0.0f;
    // The path node at which the player re-enters the track: refreshed from the
    // tracker each frame unless one was handed in (then locked until the reset).
    gaPathNode* respawnNode = nullptr;
    uint8_t respawnNodeLocked = 0;
    float shakeCooldown = 0.0f;
    uint8_t respawnDisabled = 0;
    float colourFade = 1.0f;
    float bestLapTime = 0.0f;
    float startDistance = 0.0f;
    uint8_t respawnByReset = 0;
    uint8_t deathPlaneHit = 0;
    // The exit plate took its fixed shot of this player's car: the plate leaves
    // it alone from then on (cleared at every race reset).
    uint8_t exiting = 0;
    int32_t raceState = 0;
    // Set while a hub menu has control of the player.
    uint8_t menuHold = 0;
    uint32_t savedControlMask = 0;
    uint8_t allowRespawnRequest = 1;
    elName vehicleId{"qmx"};
    int32_t livery = 0;
    int32_t variant = 0;
    char name[64] = {};
    int32_t vehicleClass = 0;
    gaCar* car = nullptr;
    int32_t lastLap = 0;
    int32_t gridSlot = 0;
    int32_t rank = 0;
    float result = -1.0f;
    float value = 0.0f;
    uint8_t visible = 1;
    // The status byte after `visible` (cleared at construction and every reset).
    uint8_t status = 0;
    const gaCarParams* vehicleParams = nullptr;
    float startSpeed = 0.0f;
    float ghostTime = 0.0f;
    float immuneTime = 0.0f;
    std::unique_ptr<gaCollCar> collisionBox;
    int32_t lastHitBy = -1;
    float timeSinceHit = 0.0f;
    float holdTime = 0.0f;
    uint8_t waitForGround = 0;
    elMatrix43 transform;
    elMatrix43 previousTransform;
    int32_t pendingCameraId = -1;
    float cameraHoldTime = 0.0f;
    uint8_t resultLocked = 0;
    uint8_t respawnFade = 0;
    uint8_t respawnRequested = 0;
    float speedMultiplier = 1.0f;
    float speedMultiplierTime = 0.0f;
    uint8_t restoreHealthOnRespawn = 0;
    uint8_t fastRespawn = 0;
    uint8_t respawnPending = 0;
    // Distance along the level's path (the tracker's distance); on a level
    // without path nodes, the distance along the start direction.
    float pathDistance = 0.0f;
    // The lap the path tracker reports.
    int32_t trackerLap = 0;
    // Follows the player along the level's path nodes.
    std::unique_ptr<gaPlayerPathTracking> pathTracking;
    // The index of the respawn point last used (-1 none), and the kill-height
    // falls counted (for traces).
    int32_t lastRespawnPoint = -1;
    // The car's damage from the last explosion: a collision impact of that
    // strength, or the damage level it was set to (the car's damage model
    // comes with the visible car).
    float lastExplosionDamage = 0.0f;
    uint8_t lastExplosionWasImpact = 0;
    // The driving assist: whether this player asks for it (no setting asks
    // yet), and the flags that switch its parts off.
    uint8_t assistRequested = 0;
    uint8_t assistOff = 0;
    uint8_t assistAllowed = 1;
    uint8_t assistOffSecond = 0;
    bool wantsAssistance() const { return assistRequested != 0; }
    // The tire-burnout meter (0..100 in the burnout event; flame gates add to it).
    float burnoutMeter = 0.0f;
    // Adds a change to the burnout meter; the sum never goes below 0.
    void addBurnout(float change) { burnoutMeter = burnoutMeter + change > 0.0f ? burnoutMeter + change : 0.0f; }
    gaPlayerCameraView cameraView{*this};

protected:
    int32_t m_vehicleKind = 0;
    // The fall test: true when the player was respawned.
    bool fallTest();
    void updateControlBit(bool on);
};

// Health maximum by vehicle class: 500, 400, 300; any other class 400.
inline float gaPlayerBase::healthMaxForClass(int32_t vehicleClass) {
    switch (vehicleClass) {
    case 0:
        return 500.0f;
    case 1:
        return 400.0f;
    case 2:
        return 300.0f;
    default:
        return 400.0f;
    }
}
