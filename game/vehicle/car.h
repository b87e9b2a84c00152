#pragma once
// gaCar: the visible side of a player's vehicle: the body model with its
// level of detail, paint or livery and shadow, the node tree that animates
// wheels and moving parts, the four wheel records, the rider pose, the lights
// and the badge. The handling model moves the vehicle and hands the car its
// wheel and rider-pose matrices after every world step; the car follows it
// every frame. The driver, the effects, the parachute, the wings and the body
// damage hang off the empty steps marked below.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/physworld.h"
#include "engine/visual/animation/skeletal.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualkinds.h"
#include "game/vehicle/carpartslot.h"
#include "game/vehicle/driver/driveranim.h"
#include "game/vehicle/driver/driveranimstate.h"
#include "game/vehicle/effects/carkickup.h"
#include "game/vehicle/effects/carsparks.h"

class gaAirResistNode;
class gaCarNode;
class gaCarOwner;
class gaCarSound;
class gaPhys;
class gaVehiclePhys;
class elAnimController;
class elAnimLayer;
class elVisualShadow;

// One wheel of the visible car.
struct gaCarWheel {
    elVec3 restPosition;
    elMatrix43 worldMatrix;
    elMatrix43 localMatrix;
    int32_t state = -1, previousState = -1;
    uint8_t touching = 1;
    float wheelValue = 0.0f, contactWeight = 0.0f;
    elVec3 contactPoint;
    elVec3 otherPoint{0, 1.0f, 0};
    uint8_t hasContactPoint = 0, hasOtherPoint = 0;
    std::vector<int32_t> list;
    int32_t valuesAfterList[6] = {0, 0, 0, 0, 0, 0};
    uint8_t byteAfterList = 0;

    void reset();
};

// Nine matrices, numbered by the node tree's part-matrix slot each drives,
// and the values of matrices 1 and 2.
struct gaCarRiderPose {
    elMatrix43 matrix[9];
    float value[2] = {0, 0};
};

// What the player's vehicle creation hands the car.
struct gaVehicleInfo {
    elName vehicleId;
    int32_t unused = 0;
    int32_t driverMaterial = 0;
};

// An effect instance the car places and switches (the on-fire effects); the
// effects area makes them.
class gaCarVfx {
public:
    virtual ~gaCarVfx() = default;
    virtual void setActive(bool active, float seconds) = 0;
    virtual void setTransform(const elMatrix43& m) = 0;
    virtual void update(const elVec3& referenceVelocity) = 0;

    // The effects side installs the maker: an instance of a VFX script, added
    // to the views, distance culling off. Without it the car has no on-fire effects.
    static inline std::unique_ptr<gaCarVfx> (*make)(const char* script) = nullptr;
};

class gaCar {
public:
    struct WheelDamage {
        elSSP<elVisual3d> visual;
        uint8_t broken = 0;
    };

    // A bare record without player or models: four wheels at the default
    // offsets, for the handling model on its own (tools and tests).
    gaCar();
    gaCar(const gaVehicleInfo& info, gaCarOwner* player);
    virtual ~gaCar();
    gaCar(const gaCar&) = delete;
    gaCar& operator=(const gaCar&) = delete;

    // A vehicle id that can name the car's resource folder.
    static bool isUsableVehicleId(const char* id);
    // The column of the vehicle id in the colour-row table (0 when no row holds it).
    static int32_t rowSlotOf(const char* id);
    // The three paint colours (RGBA) of entry (slot x 6 + choice) of the paint table.
    static const float* paintColours(int32_t slot, int32_t choice);
    static bool isRiderVehicleKind(int32_t kind) { return kind >= 1 && kind <= 7; }

    // --- list, visibility and body refresh ---
    static int32_t addToViewsCallback(elVisual* visual);
    static int32_t removeFromViewsCallback(elVisual* visual);
    void setGhosted(bool show);
    void setVisible(bool visible);
    void refreshLod(bool force);
    void clearContactFlags();
    // For an index inside the wheel-damage list: the index when that wheel is
    // broken, else -1. For any other index: the first broken wheel, else -1.
    int32_t findBrokenWheel(int32_t index) const;
    // Sparks from a local player's car only; answers how many were emitted.
    int32_t emitSparks(const elVec3& position, const elVec3& velocity, float speed, int32_t count, bool fixedSpread);

    // --- wheel records and rider pose ---
    void setWheelContact(int32_t wheel, const elMatrix43* worldMatrix, const elMatrix43* localMatrix, bool touching,
                         int32_t state, const elVec3* contact, const elVec3* other, float wheelValue,
                         float contactWeight);
    void setWheelState(int32_t wheel, int32_t state, bool touching);
    elVec3 getWheelContactPoint(int32_t wheel) const;
    void setRiderPoseMatrix(int32_t index, const elMatrix43& matrix, float value);
    void computeFallbackPose();

    // --- per frame ---
    // Copies the handling model's placement, speeds, gear, engine speed and
    // pedal flags into the car, before the frame's update draws from them.
    void takeVehicleState(const gaVehiclePhys& phys);
    void update();
    void syncVisualTransforms();
    // Answers the number of sparks (0..16); the flash shows when it is above 0.
    int32_t showImpactFlash(const elVec3& velocity, const elVec3& normal, const elVec3& point);
    void updateWheelDamageVisuals();
    void getNodeMatrix(elMatrix43& out, int32_t nodeIndex) const;
    void addBadgeToView(int32_t viewIndex);
    void reset();
    void resetEffects();

    // --- damage (cardamage.cpp) ---
    // One impact of a strength at a world point: piece and bone damage, smash
    // points, the screen effect, health and rumble.
    void applyCollisionDamage(float strength, const elVec3& worldPoint);
    // The whole car's damage as a fraction 0..1; the player's health follows.
    void applyDamageLevel(float fraction, bool add);
    // --- air resistance and the slow-motion jump (airresist.cpp) ---
    void setupAirResist();
    void updateAirResist();
    void releaseAirResist();
    void resetSlowMotionJump();
    void updateSlowMotionJump();
    // k of an event's slow-motion value: at least 1, and 1 for a value that is not finite.
    static float slowMotionFactorOf(float x);

    // --- driver-colour fire mode (firemode.cpp) ---
    void updateFireMode();
    // True when the fire bits are exactly `bits` and the fire has just started.
    bool canUsePower(int32_t bits) const;
    void resetFireMode();

    // --- jet wings (wings.cpp) ---
    void createWing(int32_t side);  // 0 left, 1 right
    void updateWings();
    void resetWings();
    // -1 for a player that is not local or paint kind 3, 0 without a driver colour, else the body's paint kind.
    int32_t getLiveryKind() const;
    int32_t profilePaintKind() const;
    // The colour of a lost wing's debris (RGBA).
    void wingDebrisColour(float out[4]) const;

    // Gives the body a damage skeleton when its damage animation exists (carskeletal.cpp).
    static void setupDamageSkeleton(gaCarNode* nodes, elVisual3d* bodyVisual);

    int32_t vehicleKind() const;
    gaCarOwner* owner() const { return player; }

    // --- driver and rider (driver.cpp, drivercallbacks.cpp) ---
    class DriverNodeCallback;
    class DriverIKCallback;
    static constexpr int32_t kDriverLayers = 26;
    // The driver animations in layer-field order (collision animations last).
    enum DriverLayer : int32_t {
        kIdle, kUpToDown, kTurnLeftToRight, kLeanLeftToRight, kFootPlant, kReverseTop, kReverseBottom,
        kReverseTransition, kFootPlantReverse, kBackToFront, kInAirTurn, kInAirPitch, kInAirLean, kSuperMan,
        kSuperManIdle, kTsunami, kTsunamiIdle, kLazyBoy, kNackNackRight, kNackNackRightIdle, kNackNackLeft,
        kNackNackLeftIdle, kFlail, kCompression, kCollisionFrontToBack, kCollisionLeftToRight
    };
    // Seats the driver or rider: model, animations, callbacks and rider body.
    void buildDriver(const char* id, bool idUsable, int32_t material);
    void releaseDriver();
    // Driver animation n (0..25, field order): its time and blend weight; true
    // when the layer is enabled with a weight above 0. Without a controller, or
    // for a layer number outside 0..25, time and weight are -1 and the answer false.
    bool getAnimLayer(int32_t n, float& time, float& weight) const;
    // Ghost playback: sets the layer's weight (0 or less disables it) and time.
    // Layer numbers outside 0..25 and non-finite values are ignored.
    void setAnimLayer(int32_t n, float time, float weight);
    float getRiderBlendTime() const { return vehicleKind() == 4 ? 0.25f : 0.5f; }
    void resetDriverAnimation();
    // The driver part of the race reset: rider back on, grips on, planted-foot pose.
    void resetDriver();
    // The handling model wrecked the vehicle: a rider lets go and is thrown.
    void onVehicleWrecked(const elVec3& impulse);
    // Places the driver visual (and the rider body while seated) from the body matrix.
    void placeDriver(const elMatrix43& body);

    // --- driver animation state machine (driveranim.cpp) ---
    gaCarDriverInputs readDriverInputs() const;
    void updateDriverAnimation(const gaCarDriverInputs& in);
    bool isAnyDriverLayerActive() const;
    bool isDriverLayerActive(int32_t field) const;
    float driverLayerTime(int32_t field) const;
    void resetGroundLayers();
    void applyStartValues();
    // Idle variant start frame of a draw 0..100: 0, 76, 151 or 226.
    static int32_t idleStartFrame(int32_t draw);
    bool updateFlail(const gaCarDriverInputs& in);
    bool updateCollisionPose(const gaCarDriverInputs& in);
    bool updateLandingCompression(const gaCarDriverInputs& in);
    bool updateReverseRiding(const gaCarDriverInputs& in);
    bool updateFootPlant(const gaCarDriverInputs& in);
    bool updateAirTurn(const gaCarDriverInputs& in);
    bool updateAirPitch(const gaCarDriverInputs& in);
    bool updateAirLean(const gaCarDriverInputs& in);
    bool updateSteerPose(const gaCarDriverInputs& in);
    bool updateBodyPitch(const gaCarDriverInputs& in);
    bool updateIdle(const gaCarDriverInputs& in);
    // --- rider tricks and head look (cartricks.cpp) ---
    bool updateTricks(const gaCarDriverInputs& in);
    void updateHeadLook(const gaCarDriverInputs& in);
    // Fades the nine trick layers out at once; with rewind also poses them at 0.
    void stopTrickLayers(bool rewind);
    bool updateLazyBoy(bool held, float dt);
    bool updateSuperMan(bool held, float dt);
    bool updateTsunami(bool held, float dt);
    bool updateNackNack(bool right, bool held, float dt);
    bool updateLookBack(bool right, bool held, float dt);
    // The landing judgement of the trick in progress.
    bool isTrickMidway() const;
    int32_t trickLandingMessage() const;
    // Queues the head-yaw targets of glance draw 0..5 (4 and 5 queue nothing).
    void queueGlance(int32_t draw);

    std::unique_ptr<DriverNodeCallback> driverNodeCallback;
    std::unique_ptr<DriverIKCallback> driverIKCallback;
    elSSP<elAnimController> driverAnim;
    int32_t driverLayer[kDriverLayers] = {};
    float driverLayerTarget[kDriverLayers] = {};
    float driverIdleA = 0.042f, driverIdleB = 0.042f;
    gaCarDriverAnimState driverAnimState;
    std::unique_ptr<gaPhys> riderBody;
    elVec3 riderHalfExtents;
    uint8_t riderActive = 0;
    elModelResource driverModel;
    uint8_t snapLean = 1;

    // --- effect set-up (careffectsetup.cpp) ---
    // The on-fire VFX script of a driver colour (blue outside 0..3).
    static const char* onFireScript(int32_t colour);
    void buildFireEffects();

    // --- drag-race parachute (parachute.cpp) ---
    void buildParachute();
    void releaseParachuteVisual();
    void resetParachute();
    // The local player's controls and ghost playback deploy and release it.
    void deployParachute();
    void updateParachute();
    void releaseParachute();
    elSSP<elVisual3d> parachuteVisual;
    elSSP<elAnimController> parachuteAnim;
    std::unique_ptr<gaCarSound> parachuteFireSound, parachuteReleaseSound;
    elVec3 parachuteDrift;
    float parachuteTime = 0.0f;
    uint8_t parachuteDeployed = 0, parachuteReleased = 0;

    // --- part effects (carparteffects.cpp) ---
    static constexpr size_t kPartSlots = 18;
    static constexpr size_t kFirstExhaustSlot = 14;
    void updatePartEffects(float frameTime);
    gaCarPartSlot partSlot[kPartSlots];
    float spawnSmokeTime = 0.0f, spawnSmokeWait = 0.0f;
    int32_t spawnPuffCount = 0;  // puffs spawned since construction

    // --- tyre tracks, flame treads, skid smoke, build-up (cartyreeffects.cpp) ---
    // drawn: the body visual is shown.
    void updateTyreEffects(bool drawn);
    // True when it reached the emission step (with or without a smoke system).
    bool emitSkidSmoke(int32_t wheel, bool emit, float strength, int32_t surface);
    // The same with the frame's values already at hand: the wheel's contact point,
    // the frame time and the player index (wheel 0..3).
    bool emitSkidSmokeAt(int32_t wheel, bool emit, float strength, int32_t surface, const elVec3& contact,
                         float frameTime, int32_t playerIndex);
    elColour trackColour;
    elVec3 skidLastPos[4];
    float skidPhase = 0.0f;
    float skidFade[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    int32_t resetCountSeen = 0;
    int32_t vehicleResetCount = 0;  // the vehicle body's reset counter, handed over with its state
    uint8_t tyreTracksOn = 1;
    // While 0 the car's tyre-track points are not handed to the race snapshots (1 after construction and reset).
    uint8_t surfaceMarksEnabled = 1;
    uint8_t pushingFlag = 0;  // handed over by the player every frame
    uint8_t forceMarks = 0;   // the local player skids out or finished a forced stop
    std::vector<elCollisionHit> trackHits[4];
    elVec3 trackPoint[4], trackNormal[4];
    uint8_t trackValid[4] = {0, 0, 0, 0};
    int32_t skidPuffs = 0;  // skid-smoke emissions since construction

    // --- surface kick-up, rooster tails, wheel sparks (carkickup.cpp) ---
    static constexpr int32_t kKickupKinds = 11;
    static constexpr int32_t kRoosterKinds = 8;
    void buildKickupEmitters();
    void releaseKickupEmitters();
    void resetKickupEmitters();
    void updateKickupEffects(bool drawn);
    // The per-wheel part of it: places and switches the emitters the car holds.
    void steerKickupEmitters(float lo, float range, float lo2, float range2);
    // Engine smoke of a badly damaged car on the ground (part of the kick-up step).
    void updateDamageSmoke(float first, float second);
    // Per surface kind and wheel; sparks per entry; rooster tails per kind and
    // entry (only entries 0 and 1, used by the rear wheels, are built).
    std::unique_ptr<gaCarEmitter> kickup[kKickupKinds][4];
    std::unique_ptr<gaCarEmitter> kickupSparks[2];
    std::unique_ptr<gaCarEmitter> rooster[kRoosterKinds][4];
    // Set while the car holds any of the emitters above: only buildKickupEmitters
    // makes them and releaseKickupEmitters drops them, so the frame's emitter pass
    // is skipped for a car without any without looking at every slot.
    uint8_t kickupHeld = 0;

    // Driver layer helpers, by layer field.
    elAnimLayer* driverAnimLayer(int32_t field) const;
    void playDriverLayer(int32_t field, float fade, bool restart, int32_t fadeMode = 1);
    void poseDriverLayer(int32_t field, float frame);
    void moveDriverLayer(int32_t field, float target, float rate, float dt);
    bool updateAirPose(int32_t field, float v, bool lean, float span, bool slowAtRest, const gaCarDriverInputs& in);
    elVec3 riderVelocity() const;
    bool driverGrounded() const;
    bool driverInAir() const;
    bool runTrickClip(int32_t which, bool held, float dt);
    void scoreTrick(int32_t message, float value, int32_t voice, bool voiceOnlyWithPoints);

    // --- the record ---
    float slowMotionFactor = 1.0f;
    // Shared by every car: the run's one slow-motion jump started, and ended.
    static uint8_t slowMotionStarted, slowMotionFinished;
    int32_t airResistState = 0;  // 0 off, 1 charged, 2 good flight or grace, 3 bad flight
    elSSP<elVisual3d> airResistVisual;
    elSSP<elSkeletalBlendLayer> airResistGoodLayer, airResistBadLayer;
    std::unique_ptr<gaAirResistNode> airResistNode;
    float airResistCharge = 0.0f, airResistTime = 120.0f, airResistCool = 0.2f;
    float airResistCosA = 0.8660254f, airResistCosB = 0.5f;
    // Fire bits: 1 green, 2 yellow and red, 4 blue.
    uint8_t fireFlags = 0, fireFlagsPrev = 0;
    float fireTimers[5] = {0.0f, 0.0f, 0.0f, 3.0f, 4.0f / 60.0f};
    float fireTime = 0.0f;
    std::unique_ptr<gaCarVfx> onFireVfx[4];
    int32_t wingState = 0, wingStatePrev = 0;  // 0 folded, 1 open, 2 one wing folded, 3 one wing open, 4 none
    elSSP<elVisual3d> wingVisual[2];
    std::vector<elPhysRayHit> wingHits[2];
    // The world points of each wing's last ray (its debris spreads between them).
    elVec3 wingRayFrom[2], wingRayTo[2];
    float wingOpen = 0.0f;
    uint8_t fireTreadsOn = 0;
    float fireTreadTime = 0.0f;
    gaCarOwner* player = nullptr;
    elSSP<elVisual3d> lodVisual[3];
    gaCarNode* lodNodes[3] = {nullptr, nullptr, nullptr};
    std::vector<WheelDamage> wheelDamageVisuals;
    elSSP<elVisual3d> bodyVisual;
    gaCarNode* bodyNodes = nullptr;
    elSSP<elVisual3d> bodyVisual2;
    elSSP<elVisual3d> driverVisual;
    elSSP<elVisual3d> companionVisualA;
    elVec3 driverSeat;
    elSSP<elVisual3d> companionVisualB;
    elSSP<elVisual3d> badgeVisual;
    uint8_t badgeInView[12] = {};
    int32_t badgeView = 12;
    std::vector<gaCarWheel> wheels;
    gaCarWheel* wheel[4] = {nullptr, nullptr, nullptr, nullptr};
    elModelResource lodModel[3];
    elModelResource shadowModel;
    int32_t lodRequest = 1;
    uint8_t lodRefreshPending = 1;
    elName vehicleId;
    elMatrix43 transform;
    elVec3 position;
    float resetValues[4] = {0, 1.0f, 0, 0};
    uint8_t wheelPoseFromPhysics = 0;
    float forwardSpeed = 0.0f, lateralSpeed = 0.0f;
    uint8_t shown = 0;
    elVec3 bodyExtentCopy{2.0f, 1.0f, 4.0f};
    // Starts at a plain car's size: a model without bounds keeps it.
    elVec3 bodyExtent{2.0f, 1.0f, 4.0f};
    elVec3 boxCentre;
    int32_t rowSlot = 0;
    int32_t paintKind = 0;
    float engineRpm = 0.0f;
    // The engine sound's induction share (engine gain 1 - share, induction gain share)
    // and the handling model's slide amount, read by the car audio.
    float inductionShare = 1.0f;
    float skidAmount = 0.0f;
    float rpmMin = 0.0f, rpmMax = 0.0f;
    int32_t gear = 0, gearPrev = 0;
    float steerPose = 0.0f;
    uint8_t poseLocked = 0;
    int32_t fastFrames = 0;
    elVec3 velocity;
    float showroomFrom = 0.0f, showroomTo = 0.0f;
    float showroomBlur = 0.0f;
    float brakeLightMin = 0.0f, brakeLightMax = 0.55f;
    float brakeLight = 0.0f, reverseLight = 0.0f;
    float countdown = -1.0f;
    uint8_t braking = 0, reversing = 0, throttleOn = 0, notReversing = 1;
    float reverseWobblePhase = 0.0f;
    elVec3 rearWheelOffset{1.3f, 0.4f, -2.0f};
    elVec3 frontWheelOffset{1.3f, 0.4f, 2.0f};
    float skidLevel[4] = {0, 0, 0, 0};
    int32_t skidHold[4] = {0, 0, 0, 0};
    float textureScroll = 0.0f;
    float opacity = 1.0f, opacityTarget = 1.0f;
    uint8_t opacityFading = 0;
    uint8_t followPosition = 1;
    float followStartTime = 0.0f;  // the game clock when followPosition was last set
    // Damage smoke: when it last puffed, the wait before the next, a puff forced.
    float smokeLastTime = 0.0f, smokeInterval = 0.0f;
    uint8_t smokeForce = 0;
    uint8_t downshifted = 0;
    uint8_t isGrumboModel = 0;
    uint8_t reverseAllowed = 0;  // a bike may ride backwards
    float screenHitHold = 2.0f;
    float buildUp = 0.0f;
    // Set by the level's flame gates and drift gates: each flag clears when
    // its timer (seconds, counted down every frame) runs out.
    uint8_t onFire = 0, inDriftGate = 0;
    float onFireTime = 0.0f, driftGateTime = 0.0f;
    gaCarRiderPose riderPose;
    elSSP<elVisualLight> bodyLight;
    elSSP<elVisualLight> nodeLight[4];
    // Sparks emitted so far, and the spark system when the effects made one.
    int32_t sparksEmitted = 0;
    std::unique_ptr<gaCarSparks> sparks;

    // The level environment's part of a body shadow: its shadow colour (also the
    // process-wide current one) and second shadow colour, and the level's shadow-map
    // model as caster. Without a level the record keeps its own values.
    static void applyLevelShadow(elVisualShadow& shadow);

private:
    void buildBody(const char* id, bool idUsable);
    void buildWheels(const char* id, bool idUsable);
    void applyBodyMaterial(float dt);
    void gearChange();
    bool bumperFade();
};
