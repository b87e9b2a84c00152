/*
 * Builds, resets and sequences one vehicle's handling model. The constructor sizes the hit lists,
 * sets the fixed springs, and makes the driving assist if a maker is installed. stepUpdate runs
 * before each world step: it shapes the controls, tracks contacts, casts the wheel rays, reads the
 * surfaces and applies ground forces, then handles the air-control state, the engine, tyres,
 * assists, tricks and crashes. postStep runs after the world step and consumes the landing request
 * that stepUpdate raised. resetContactState returns every run-time value to its starting state and
 * also resets the assist, the engine and the wheels.
 */
#include "game/vehicle/handling/vehiclephys.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "game/vehicle/handling/vehicleengine.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclepowerram.h"
#include "game/vehicle/handling/vehiclewheel.h"

gaVehicleGameState gaVehicleGame;

gaVehiclePhys::gaVehiclePhys(gaVehicleOwner* owningPlayer) {
    m_listens = true;
    for (auto& list : wheelHits) list.reserve(4);
    for (auto& list : probeHits) list.reserve(2);
    for (auto& list : sweepHits) list.reserve(3);
    player = owningPlayer;
    owner = owningPlayer;
    cosLimits[0] = mathCos(1.0471976f);
    cosLimits[1] = mathCos(0.69813174f);
    cosLimits[2] = mathCos(0.13962634f);
    steerPoseSpring.stiffness = 250.0f;
    steerPoseSpring.damping = springDampingForStiffness(250.0f);
    m_transform = elMatrix43();
    prevTransform = elMatrix43();
    tunnelHits.reserve(3);
    // The assist exists only if makeAssist was installed before this vehicle was built; installing
    // it later does not affect this vehicle.
    if (makeAssist) assist.reset(makeAssist(*this));
}

gaVehiclePhys::~gaVehiclePhys() {
    delete powerRam;
    powerRam = nullptr;
    delete engine;
    engine = nullptr;
    assist.reset();
    destroyWheels();
    modelName.reset();
}

// Without a player the kind is 0, a car.
int32_t gaVehiclePhys::vehicleKind() const { return player ? player->vehicleKind() : 0; }

bool gaVehiclePhys::isTrickBike() const {
    const int32_t k = vehicleKind();
    // The trick bikes are kinds 2, 3 and 6, a subset of the motorbike kinds.
    return k == 2 || k == 3 || k == 6;
}

bool gaVehiclePhys::isLastStepOfRace() const {
    // True only on the last sub-step of a frame. With the defaults (raceStep 0, finalStep -1) it
    // stays false.
    return lastStep && gaVehicleGame.raceStep == gaVehicleGame.finalStep;
}

elVec3 gaVehiclePhys::meanContactNormal() {
    // Clears sums left over from an earlier physics step first. The result is the impulse-weighted
    // mean of the contact normals, and zero when there was no impulse.
    clearContactsOnNewStep();
    return m_impulseSum != 0.0f ? m_weightedNormalSum / m_impulseSum : elVec3();
}

float gaVehiclePhys::contactDeltaV() {
    clearContactsOnNewStep();
    // Total contact impulse over mass gives a velocity change; a mass of 0 gives 0.
    return m_mass != 0.0f ? m_impulseSum / m_mass : 0.0f;
}

int32_t gaVehiclePhys::getGear() const { return engine ? engine->getGear() : 0; }
float gaVehiclePhys::getRpm() const { return engine ? engine->getRpm() : 900.0f; }
float gaVehiclePhys::getEngineOutput() const { return engine ? engine->getEngineOutput() : 0.0f; }
bool gaVehiclePhys::isAccelerating() const { return engine && engine->isAccelerating(); }
bool gaVehiclePhys::isBraking() const { return engine && engine->isBraking(); }

void gaVehiclePhys::storeTransform(const elMatrix43& m) {
    gaVehiclePhysBase::storeTransform(m);
    poseVisuals();
    // The power ram follows only while this body is simulated, the ram has a rigid body, and that
    // body still responds to contacts.
    if (simulated && powerRam && powerRam->rigidBody() &&
        !(powerRam->rigidBody()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
        powerRam->storeTransform(m);
}

void gaVehiclePhys::setSimulationEnabled(bool on) {
    elPhysBody::setSimulationEnabled(on);
    // stepUpdate reads simulated and returns early while it is 0.
    simulated = on ? 1 : 0;
}

void gaVehiclePhys::resetContactState() {
    if (assist) assist->reset();
    // Air and landing.
    airTime = 0.0f;
    airAngle = elVec3();
    airborne = 0;
    airborneLevel = 0.0f;
    landingPending = airArmed = airControlActive = 0;
    landingUp = landingForward = elVec3();
    for (elVec3& c : landingCandidates) c = elVec3();
    yawLocked = 0;
    // Speed scale.
    speedScale = speedScaleTarget = speedScaleRate = 1.0f;
    speedScaleVelocity = elVec3();
    // Drift and tyres.
    driftTime = driftTimeTotal = 0.0f;
    donutAmount = driftLimitAmount = lateralAccel = counterKick = 0.0f;
    yawReleaseFast = yawReleaseSlow = 0.0f;
    tyreAngularAccel = elVec3();
    // Ground, surfaces and crashes.
    boostTime = 0.0f;
    boostSurfaceAmount = 0.0f;
    onBoostSurface = 0;
    timeSinceContact = 0.0f;
    surfaceDrag = surfaceBump = 0.0f;
    bumpDistance = 0.0f;
    bumpRandomState = 0;
    magicNormal = elVec3(0, 1, 0);
    magicHoldTime = magicGripTime = magicPull = 0.0f;
    onMagicSurface = 0;
    stuckTiltedTime = stuckMagicTime = stuckSlowTime = slopeTime = 0.0f;
    notUpright = 0;
    bodyOnGround = 0;
    wrecked = 0;
    wreckImpulse = elVec3();
    rollOverTimer = rollOverDir = rollOverHold = 0.0f;
    wheelieMode = 0;
    wheelieHeading = elVec3();
    rollOverDamageLevel = 0.0f;
    crashChecksOff = 0;
    revSpeed = 0.0f;
    driveForce = 0.0f;
    groundForward = elVec3();
    wheelContactMean = elVec3();
    tunnelGuardValid = 0;
    // Engine: gear 1, revs and output cleared.
    if (engine) engine->reset();
    // Controls and shaped inputs.
    controls = gaVehicleControls();
    steer = lean = rollInput = pitchInput = throttle = 0.0f;
    throttleCut = 0;
    ebrakeButtonLevel = autoDriftSide = autoDriftLevel = ebrake = 0.0f;
    rawSteer = rawLean = 0.0f;
    frontSteerAngle = visualSteer = 0.0f;
    visualRoll = visualRollOffset = visualPitch = 0.0f;
    stopLeftTimer = stopRightTimer = 0.0f;
    gravityDir = elVec3(0, -1, 0);
    // Rays.
    for (auto& list : wheelHits) list.clear();
    for (auto& list : probeHits) list.clear();
    for (auto& list : sweepHits) list.clear();
    scratchHits.clear();
    for (int i = 0; i < 2; ++i) probeFrom[i] = probeTo[i] = probeResult[i] = elVec3();
    for (elVec3& p : sweepResult) p = elVec3();
    wheelsOnGround = 0;
    meanHitDistance = 0.0f;
    for (gaVehicleWheel* w : wheels) w->reset();
    // The base's run-time values and the contact summary.
    gaVehiclePhysBase::resetContactState();
    // The shown roll spring: soft for the motorbikes, firm otherwise.
    const int32_t kind = vehicleKind();
    // Motorbikes get a soft lean spring with damping derived from its stiffness; all other
    // vehicles get a stiffer spring with a fixed damping of 4.7. The spring's motion is cleared in
    // both cases.
    if (player && gaVehicleOwner::isMotorbikeKind(kind)) {
        leanSpring.stiffness = 22.0f;
        leanSpring.damping = springDampingForStiffness(22.0f);
    } else {
        leanSpring.stiffness = 50.0f;
        leanSpring.damping = 4.7f;
    }
    leanSpring.velocity = leanSpring.position = 0.0f;
}

void gaVehiclePhys::trackContacts() {
    if (firstStep) {
        // Unsigned subtraction keeps the gap right across the counter's wrap. The body counts as
        // resting on the ground when it was touched at most one step ago and the impulse-weighted
        // normal sum points against gravity.
        const int32_t sinceContact =
            static_cast<int32_t>(static_cast<uint32_t>(gaPhysicsStepCounter) - static_cast<uint32_t>(m_stepStamp));
        bodyOnGround = (sinceContact <= 1 && elVec3::dot(gravityDir, m_weightedNormalSum) < -0.7f) ? 1 : 0;
    }
    timeSinceContact += stepTime();
}

// For the local player, on the first sub-step while the race status word is non-zero, this runs
// the rays, surfaces and tyres with warmStart set and the rigid body's gravity zeroed. It runs
// even when the checks below skip the rest of the step.
void gaVehiclePhys::runWarmStart() {
    warmStart = 1;
    updateWheelRays();
    updateSurfaces();
    if (m_rigidBody) m_rigidBody->setGravity(btVector3(0, 0, 0));
    updateTyres();
    warmStart = 0;
}

void gaVehiclePhys::stepUpdate(bool first, bool last) {
    firstStep = first ? 1 : 0;
    lastStep = last ? 1 : 0;
    if (gaVehicleGame.raceStatus != 0 && first && player && player->isLocal()) runWarmStart();
    // A disabled body or a menu or zone hold skips the whole step, including the update of
    // prevTransform.
    if (!simulated || menuHold || zoneHold) return;

    const int32_t kind = vehicleKind();
    const bool riderKind = kind >= 1 && kind <= 6;
    // A wrecked rider, kinds 1 to 6, takes no control shaping, drive, air control or assists; the
    // physics phases still run.
    const bool held = wrecked && riderKind;
    if (!held) shapeControls();
    trackContacts();
    updateWheelRays();
    updateSurfaces();
    spinWheels();
    applyGravityAndGround();

    const bool touching = contactFlag();
    // A rider loses steering while nothing touches the body.
    if (riderKind && !touching) rawSteer = 0.0f;
    const bool sticksNearZero = floatIsZero(rawSteer) && floatIsZero(rawLean);
    // Air control disarms once both sticks are back near zero. It re-arms when a stick is off
    // centre or a non-rider gives roll input, and the re-arm runs after the disarm within the same
    // step.
    if (sticksNearZero && airArmed) {
        rawSteer = rawLean = 0.0f;
        airArmed = 0;
    }
    const bool airWanted = rollInput != 0.0f && !riderKind;
    if (!sticksNearZero || airWanted) airArmed = 1;
    const bool airAllowed = !touching && (onMagicSurface || airTime > 0.0f);
    if (!airAllowed) landingUp = landingForward = elVec3();
    if (airArmed && airAllowed) {
        airControlActive = 1;
    } else {
        // The step on which air control ends raises landingPending; postStep turns that into the
        // landing alignment.
        if (airControlActive) landingPending = 1;
        airControlActive = 0;
    }

    if (!held) {
        driveEngine();
        airControl();
    }
    pushBySpinners();
    updateTyres();
    if (!held && !(player && player->isInputFrozen())) {
        if (touching) leanTricks();
        tiltAssist();
        if (!airControlActive && airAllowed) alignInAir();
        // Stronger pitch or roll input weakens the balance assist. Example: pitch 0.3 and roll
        // -0.8 give an amount of 1 - 0.8 = 0.2.
        balanceAssist(1.0f - maxFloat(std::fabs(pitchInput), std::fabs(rollInput)));
        updateVisualLean();
    }
    if (player) {
        if ((kind == 2 || kind == 3 || kind == 6) && (gaVehicleGame.eventInfoFlag || gaVehicleGame.inHub))
            trackWheelieTurn();
        if (kind == 3 && lastStep) hop();
    }
    // Crash checks run for kinds 1 to 7 only; cars of kind 0 and kinds 8 to 12 skip them.
    if (kind >= 1 && kind <= 7) checkCrash();
    handleImpacts();
    applySpeedScale();
    decay();
    // Saved last, so the next step reads this step's final pose.
    prevTransform = m_transform;
}

void gaVehiclePhys::postStep() {
    guardTunnelling();
    if (landingPending) {
        landingPending = 0;
        alignForLanding();
    }
}
