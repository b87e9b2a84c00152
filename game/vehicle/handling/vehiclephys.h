#pragma once
// gaVehiclePhys: the handling model of one player's vehicle. One rigid body
// pushed every fixed physics step by the vehicle's own force model. This file
// holds the record and the order of the per-step phases; the phases live in
// the files named beside them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/spring.h"
#include "engine/core/names/token.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/handling/vehicleassistbase.h"
#include "game/vehicle/handling/vehiclecontrols.h"
#include "game/vehicle/handling/vehiclephysbase.h"

class gaVehicleEngine;
class gaVehicleOwner;
class gaVehiclePowerRam;
class gaVehicleWheel;


class gaVehiclePhys : public gaVehiclePhysBase {
public:
    explicit gaVehiclePhys(gaVehicleOwner* player);
    ~gaVehiclePhys() override;

    // --- lifecycle (vehiclephys.cpp) ---
    void storeTransform(const elMatrix43& m) override;
    void setSimulationEnabled(bool on) override;
    void resetContactState() override;
    void onContacts(const elPhysContactSet& contacts) override;
    // One physics step, before the world steps.
    virtual void stepUpdate(bool first, bool last);
    // After the world stepped.
    virtual void postStep();

    bool isMagicGripActive() const override { return magicGripTime > 0.0f; }
    int32_t getGear() const override;
    float getRpm() const override;
    float getEngineOutput() const override;
    bool isAccelerating() const override;
    bool isBraking() const override;

    bool isDrifting() const { return driftValue > carParams.driftThreshold; }
    bool isAirborneWithAirTime() const { return !m_contactFlag && airTime > 0.0f; }
    bool isLastStepOfRace() const;
    bool isTrickBike() const;
    elVec3 meanContactNormal();
    float contactDeltaV();
    bool isRollingOver() const { return rollOverTimer > 0.0f; }
    int32_t vehicleKind() const;

    // --- the hand-over to the visible car after each world step (visualpose.cpp) ---
    void poseVisuals();

    // --- set-up, speed scale and power ram (vehiclesetup.cpp) ---
    void setVehicleModel(const elName& model, gaCar* car) override;
    void setUpVehicle();
    void setSpeedScale(float target, float seconds);
    void applySpeedScale();
    float getTopGearSpeed() const;
    void enablePowerRam();
    void powerRamPush();
    float pushStrength(float forward) const;
    void destroyWheels();

    // --- controls (controlshaping.cpp) ---
    void setControlInput(const gaVehicleControls& record);
    void shapeControls();
    float steerLimit(float speed) const;
    void updateVisualLean();

    // --- wheels (wheelrays.cpp) ---
    void updateWheelRays();

    // --- ground forces (groundforces.cpp) ---
    void spinWheels();
    void applyGravityAndGround();
    float brakeDecel() const;
    void driveEngine();

    // --- tyres (tyres.cpp) ---
    void updateTyres();
    void steerFrontWheels();
    float wheelLateralGrip(int32_t i) const;
    float coneGripFactor(float angleDegrees) const;
    void updateDonutAmount();
    void skidSpeedup(const elVec3& forward);
    void updateSlideLevels(float averageSlide);
    void limitDrift(float totalCompression, const elVec3& tyreTorque);
    void raiseYawRelease(float fast, float slow);
    // The level's spinning obstacles push the wheels standing on them round
    // their turn.
    void pushBySpinners();
    // The driving assist's drift-angle limit for (limit angle, sliding
    // angle); 0 (no limit) without an assist.
    float driftAngleLimit(float limitAngle, float slideAngle) const {
        return assist ? assist->allowedDriftAngle(limitAngle, slideAngle) : 0.0f;
    }

    // --- surfaces (surfaces.cpp) ---
    void updateSurfaces();
    void addSurfaceDrag(int32_t kind);
    void applySurfaceBog(int32_t kind);
    void joltBody(float strength, bool yaw);
    void guardTunnelling();

    // --- crashes (crashes.cpp) ---
    void wreck(const elVec3& impulse);
    void setGhosted(bool ghosted);
    void checkRollOver();
    void trackWheelieTurn();
    void hop();
    void checkCrash();
    void handleImpacts();

    // --- air control, landing and lean tricks (aircontrol.cpp) ---
    void airControl();
    void alignForLanding();
    void alignInAir();
    void tiltAssist();
    bool leanTricks();
    void balanceAssist(float amount);
    void applyTrickInput(float x, float z, bool positive) override;
    // The stunt scoring takes a quarter turn about an axis (0 right, 1 up, 2 forward).
    void consumeQuarterTurn(int axis);
    // Against the gravity direction; (0, 0, 1) while it is zero.
    elVec3 worldUp() const;

    elVec3 linearVelocity() const;
    elVec3 angularVelocity() const;
    // Adds a velocity change through an impulse of change x "Mass" at the centre.
    void addVelocity(const elVec3& change);
    float engineDriveLevel() const;
    float engineBrakeLevel() const;

    // The length of the current physics step.
    static float stepTime() { return stepTimeScaled; }

    // The fitted ground plane of the wheels is the body's contact normal and
    // the float after it (m_contactNormal, m_contactNormalW): n . x + d = 0.
    std::vector<gaVehicleWheel*> wheels;
    // The driving assist, made by makeAssist when a maker is installed; without
    // one the shaped inputs are the player's own.
    std::unique_ptr<gaVehicleAssistBase> assist;
    static inline gaVehicleAssistBase* (*makeAssist)(gaVehiclePhys& vehicle) = nullptr;
    // A spinning obstacle of the level: its body, push strength, spin rate
    // (its sign is the turning direction) and placement.
    struct Spinner {
        const elPhysBody* body = nullptr;
        float strength = 0.0f;
        float spin = 0.0f;
        elMatrix43 transform;
    };
    // Lists the level's spinners; installed by whoever knows the level's
    // obstacles (without it nothing pushes).
    static inline void (*collectSpinners)(std::vector<Spinner>& out) = nullptr;
    std::vector<Spinner> spinnerScratch;
    std::vector<elPhysRayHit> wheelHits[4];
    std::vector<elPhysRayHit> probeHits[2];
    std::vector<elPhysRayHit> sweepHits[8];
    std::vector<elPhysRayHit> scratchHits;
    elVec3 probeFrom[2], probeTo[2], probeResult[2];
    elVec3 sweepResult[8];
    int32_t wheelsOnGround = 0;
    float timeSinceContact = 0.0f;
    elName modelName;
    uint32_t bumpRandomState = 0;
    gaVehicleControls controls;
    gaVehicleEngine* engine = nullptr;
    elVec3 cornerFrontRight, cornerFrontLeft, cornerRearRight, cornerRearLeft, roofPoint;
    float bodyDiagonal = 0.0f;
    elVec3 bodyHalfExtents;
    gaSpring<float> leanSpring;
    gaVehicleOwner* player = nullptr;
    elVec3 groundForward;
    elVec3 gravityDir{0, -1, 0};
    elVec3 tyreAngularAccel;
    float surfaceDrag = 0.0f, surfaceBump = 0.0f;
    elVec3 magicNormal{0, 1, 0};
    float magicHoldTime = 0.0f;
    float visualRoll = 0.0f, visualRollOffset = 0.0f, visualPitch = 0.0f;
    float stopLeftTimer = 0.0f, stopRightTimer = 0.0f;
    float driveForce = 0.0f;
    float bumpDistance = 0.0f;
    float frontSteerAngle = 0.0f;
    float visualSteer = 0.0f;
    float gravityNow = 0.0f;
    float rayReach = 0.0f;
    float magicGripTime = 0.0f, magicPull = 0.0f;
    float stuckTiltedTime = 0.0f, stuckMagicTime = 0.0f, stuckSlowTime = 0.0f;
    float slopeTime = 0.0f;
    float airTime = 0.0f;
    elVec3 airAngle;
    float revSpeed = 0.0f;
    float steer = 0.0f, lean = 0.0f, rollInput = 0.0f, pitchInput = 0.0f, throttle = 0.0f;
    uint8_t throttleCut = 0;
    float steerRate = 10000.0f;
    float ebrakeButtonLevel = 0.0f, autoDriftSide = 0.0f, autoDriftLevel = 0.0f, ebrake = 0.0f;
    float yawReleaseFast = 0.0f, yawReleaseSlow = 0.0f;
    float wheelBase = 0.0f;
    float donutAmount = 0.0f, driftLimitAmount = 0.0f, lateralAccel = 0.0f, counterKick = 0.0f;
    float airborneLevel = 0.0f;
    uint8_t notUpright = 0, onMagicSurface = 0;
    uint8_t firstStep = 1, lastStep = 1;
    uint8_t airborne = 0;
    uint8_t bodyOnGround = 0;
    int32_t wheelieMode = 0;
    float steerPoseTarget = 0.0f;
    gaSpring<float> steerPoseSpring;
    elVec3 wheelieHeading;
    uint8_t wrecked = 0;
    uint8_t crashChecksOff = 0;
    uint8_t simulated = 1;
    float boostSurfaceAmount = 0.0f;
    float boostTime = 0.0f;
    // The steering-rotation hold, set by the aligner pads when they hand a car
    // back (0 at construction, never cleared): while set, the steering no longer
    // sets the body's turn rate (the air control's yaw). On the ground the body
    // turns through the tyre forces only, which the hold leaves alone.
    uint8_t steerRotationHold = 0;
    // Held by an open hub menu and by a hub zone that is opening one: while
    // either is set the driving step is skipped.
    uint8_t menuHold = 0;
    uint8_t zoneHold = 0;
    uint8_t landingPending = 0, airArmed = 0;
    float rawSteer = 0.0f, rawLean = 0.0f;
    uint8_t airControlActive = 0;
    elVec3 landingUp, landingForward;
    elVec3 landingCandidates[6];
    elVec3 wreckImpulse;
    uint8_t isGrumbo = 0;
    float speedScale = 1.0f, speedScaleTarget = 1.0f, speedScaleRate = 1.0f;
    elVec3 speedScaleVelocity;
    float driftTime = 0.0f, driftTimeTotal = 0.0f;
    uint8_t steerEnabled = 1;
    uint8_t parachuteOpen = 0;
    uint8_t warmStart = 0;
    uint8_t yawLocked = 0;
    float rollOverTimer = 0.0f, rollOverDir = 0.0f, rollOverHold = 0.0f;
    float meanHitDistance = 0.0f;
    float cosLimits[3] = {};
    uint8_t ebrakeEnabled = 1;
    elVec3 wheelContactMean;
    elMatrix43 prevTransform;
    gaVehiclePowerRam* powerRam = nullptr;
    uint8_t onBoostSurface = 0;
    elVec3 tunnelGuardPoint;
    std::vector<elCollisionHit> tunnelHits;
    uint8_t tunnelGuardValid = 0;
    // An object that carries the body (the body follows it and takes no
    // input); cleared every time the controls are taken.
    elPhysBody* attachment = nullptr;
    // The damage level the roll-over sequence asks the car to show.
    float rollOverDamageLevel = 0.0f;

private:
    void trackContacts();
    void runWarmStart();
};
