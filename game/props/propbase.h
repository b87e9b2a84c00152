// gaPropBase: a loose object placed in a level that a car can touch (crates,
// cones, fences, barrels, mines; tokens through gaPickup). A physics body with a
// 3D visual, an optional breakable node tree and a pointer to its read-only record
// of the prop table. The props manager owns every prop, resets it for each race
// and updates the active ones every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/physics/gaphys.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshadow.h"

class elAnimController;
class elVisualDecal;

class gaPropNodes;
class gaVFXInstance;
struct gaPropConfig;

// The three impact sounds (large, medium, small) of props pushed past a push plane:
// only in events of type 27 whose event name lacks "y28"; "crash…" with "y20" in the
// name, "splash…" otherwise. Elsewhere all three stay empty.
void gaPropImpactSounds(int32_t eventType, const char* eventName, elAudioName out[3]);

// The mine ring's scale: the detonation radius (at least 1) x 1.05, by the smoothed pulse.
float gaMineDecalScale(float remoteDetonationDistSq, float pulse);

// Collision group and masks of prop bodies.
constexpr uint16_t kPropGroup = 2;
constexpr uint16_t kPropMask = 103;
constexpr uint16_t kPropDrivableMask = 111;
constexpr int32_t kPropCars = 12;

class gaPropBase : public gaPhys {
public:
    // Body kinds of props and pickups.
    static constexpr int32_t kKindProp = 5;
    static constexpr int32_t kKindPickup = 7;

    // Hooks into the culling volumes of the trigger area; unset, a prop is linked
    // into no volume.
    static inline void (*relinkCulling)(gaPropBase* prop) = nullptr;
    static inline void (*unlinkCulling)(gaPropBase* prop) = nullptr;
    // The race's marks of a boom barrel exploding in an event of type 14.
    static inline void (*markBoomBarrel)() = nullptr;

    gaPropBase(int32_t kind, const char* entityName, const gaPropConfig* config, const elMatrix43& transform,
               bool placeOnGround, bool alignToGround);
    ~gaPropBase() override;

    // Physics hooks.
    void putToSleep() override;
    void resetTransform(const elMatrix43& m, bool resetContacts = false) override;
    bool onContactAdded(elPhysBody* other) override;
    void onContacts(const elPhysContactSet& contacts) override;
    // The record's "DamageFactor".
    float impactDamageFactor() const override;
    void resetContactState() override;

    virtual void resetProp();
    // Per-frame update; true while the prop must stay in the active list.
    virtual bool update();
    virtual void trackNearestPlayers();
    virtual void syncVisual();
    virtual int32_t objectKind() const { return 6; }
    virtual void smash(int32_t playerIndex);
    virtual bool shouldBreak() const;
    virtual int32_t scoreMessageId() const;
    virtual elVec4 tintColour() const { return elVec4(1.0f, 1.0f, 1.0f, 1.0f); }
    virtual bool randomPitch() const { return true; }

    void build(const char* modelName, const elMatrix43& transform, const char* animName);
    void setPhysicsActive(bool on);
    void setCulled(bool culled, bool wasCulled);
    void changeCullingCount(int32_t car, bool entering);
    void changeVolumeCount(bool entering);
    uint16_t collisionMask() const;
    void alignTransformToGround(const elMatrix43& transform);
    // Impulse now (delay 0 or less) or queued; the shorter delay and the
    // stronger impulse of two queued ones win.
    void applyImpulseAt(const elVec3& impulse, bool breakTest, float delay);
    void applyDelayedImpulse(const elVec3& impulse, bool breakTest);
    // Once per race: crossing to the positive side of a push plane scores.
    void checkPlanes(const std::vector<elVec4>& planes);
    // Trigger-driven props break by their Type: vanish (1), topple (2), fall apart (3).
    void breakNodes(const elVec3& direction, float strength, const elVec3& impulse);
    bool updatePieceAnimation(float dt);
    void emitBreakParticles(int32_t playerIndex);
    // Explosions (props whose model has an "explosion" node) and mines.
    virtual void explode();
    void setupVfx();
    void updateExplosionAnim(float dt);
    void updateDetonation(float dt);
    void updateDecalPulse(float dt);
    // Makes the mine's ring and legs (build), and writes the ring's pulse,
    // fade and visibility into its visual.
    void makeMineVisuals();
    void placeMineDecal();
    void resetExplosionState();
    // The helicopter event's mine operations.
    void playDropEffects();
    void playMineSound1();
    void playMineSound3();
    void startMineLoop();
    void stopMineLoop();
    bool isSmashed() const { return pieceState < 0; }
    elVec3 position() const { return m_transform.translation(); }
    bool isVisibleToSomeCar() const;
    // The prop becomes active (in the manager's list) unless broken, culled away
    // or parked.
    void refreshActivation();
    // Parks the prop out of play or brings it back: a parked prop (a pooled mine
    // waiting to be dropped) has no body in the physics world, is not updated,
    // so it senses no car, and explosions pass it by. Unparked, its body takes
    // part in the world again.
    void park(bool on);

    elMatrix43 restTransform;
    std::unique_ptr<gaPropNodes> nodes;
    elSSP<elVisual3d> visual;
    elSSP<elVisualShadow> shadow;
    char name[64] = {};
    elVec3 visualOffset;
    float dynamicMass = 0.0f;
    float contactTime = 0.0f;
    elVec3 impactVector;
    elVec3 inertiaScale{1.0f, 1.0f, 1.0f};
    uint8_t viewMask = 0;
    uint8_t volumeLinks = 0;
    int16_t cullCounters[kPropCars] = {};
    int16_t volumeCounter = 0;
    uint8_t broken = 0;
    uint8_t physicsActive = 0;
    uint8_t wasSleeping = 1;
    uint8_t culled = 0;
    uint8_t touched = 0;
    uint8_t active = 0;
    uint8_t parked = 0;
    uint8_t blasted = 0;
    uint8_t placeOnGround = 0;
    uint8_t alignToGround = 0;
    uint8_t breakQueued = 0;
    uint8_t scored = 0;
    float maxImpact = 0.0f;
    int32_t particleKind = 0;
    const gaPropConfig* config = nullptr;
    uint8_t pendingFlag = 0;
    elVec3 pendingImpulse;
    float pendingDelay = 0.0f;
    // Explosions and mines.
    float explosionFrame = 0.0f;
    float explosionLength = 0.0f;
    int32_t dropPooledKind = -1;
    int32_t explosionPooledKind = -1;
    uint8_t exploded = 0;
    uint8_t isMine = 0;
    elVec3 launchVelocity;
    float decalPhase = 0.0f;
    float decalFade = 0.0f;
    float decalPulse = 0.1f;
    float decalPulseSpeed = 0.9f;
    float decalScale = 0.0f;
    float decalAlpha = 0.0f;
    uint8_t decalShown = 0;
    // The mine's pulsing ring on the ground under it and its legs animation
    // (layer 0); both empty for other props.
    elSSP<elVisualDecal> mineDecal;
    elSSP<elAnimController> mineLegs;
    static constexpr const char* kMineDecalModel = "Misc/Destructibles/ProxMineDecal";
    static constexpr const char* kMineDecalTexture = "ProxMineDecal";
    static constexpr const char* kMineLegsAnimation = "misc/destructibles/proxMine/proxMineLegs";
    // Effects and sounds; each may be empty (nothing configured or found).
    gaVFXInstance* explosionVfx = nullptr;  // owned by the level's effect list
    gaVFXInstance* dropVfx = nullptr;       // owned by the level's effect list
    elAudioName mineSound[3];
    elAudioName impactSound[3];
    elSSP<elAudio> loopSound;
    uint8_t inViews = 0;
    uint8_t explodePending = 0;
    uint8_t startMoving = 0;
    int32_t smashPlayer = -1;
    // Break animation: low 3 bits mode; bit 31 smashed.
    int32_t pieceState = 0;
    elVec3 pieceAxis{0.0f, 0.0f, 1.0f};
    float pieceAngle = 0.0f;
    float pieceSpin = 0.0f;
    char collisionFile[160] = {};

protected:
    void countDownPush(float dt);
    void retryExplosion();
    bool hasCollisionNode() const;
    void showVisual(bool shown);
    void addVisualToViews();
    void removeVisualFromViews();
    bool inWorld() const;
};
