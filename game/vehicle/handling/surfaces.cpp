// The surface phase of the handling model: slowing, bumps, bogging, hazard
// and boost surfaces, Magic surfaces that hold the vehicle to walls and
// loops, the touching flag, air time and ground distance, the body friction
// and the stuck detectors; and the post-step guard against tunnelling.

#include <cmath>
#include <cstdio>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math/random.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/surfacekind.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"

namespace {

// Reads what each wheel stands on every step and turns it into drag, bump jolts, bogging, hazard
// throws, boost and the Magic state that bends gravity toward walls and loops. It also keeps the
// touching flag, air time, ground distance, body friction and three stuck timers. After the step,
// guardTunnelling moves the body back when its centre has passed through geometry. updateSurfaces
// zeroes surfaceDrag, surfaceBump and boostSurfaceAmount and then sums them per wheel, so they
// hold this step's values for the braking and drive phases. Surface kinds index the per-surface
// tables from 1; other kinds add nothing.
bool validSurface(int32_t kind) { return kind >= 1 && kind <= gaCarParams::kSurfaceEntries; }

}  // namespace

void gaVehiclePhys::addSurfaceDrag(int32_t kind) {
    if (!validSurface(kind)) return;
    // Each wheel adds a quarter of the table value, so four wheels on one surface add its full
    // value.
    surfaceDrag += 0.25f * carParams.surfaceSlow[kind - 1];
    surfaceBump += 0.25f * carParams.surfaceBump[kind - 1];
}

void gaVehiclePhys::applySurfaceBog(int32_t kind) {
    if (!m_rigidBody) return;
    const float b = validSurface(kind) ? carParams.surfaceBog[kind - 1] : 0.0f;
    // Keeps 1 - dt*bog of the velocity per call, and the calls compound per wheel; a bog of 2 at
    // dt 1/60 keeps about 96.7%.
    setLinearVelocity(linearVelocity() * (1.0f - stepTime() * b));
}

void gaVehiclePhys::joltBody(float s, bool yaw) {
    if (!m_rigidBody) return;
    elVec3 w = angularVelocity();
    // Random kicks of up to ±s about x and z, and a third of that about y when yaw is set.
    w.x += elRandom::nextRange(bumpRandomState, -s, s);
    w.z += elRandom::nextRange(bumpRandomState, -s, s);
    if (yaw) w.y += elRandom::nextRange(bumpRandomState, -s, s) / 3.0f;
    setAngularVelocity(w);
}

void gaVehiclePhys::updateSurfaces() {
    const float dt = stepTime();
    const gaCarParams& p = carParams;
    const int32_t kind = vehicleKind();
    const elMatrix43& t = m_transform;

    // 1.
    boostSurfaceAmount = surfaceDrag = surfaceBump = 0.0f;
    // Read before the countdown, so the end of a grip can be seen below.
    const bool wasMagic = magicGripTime > 0.0f;
    if (magicGripTime != 0.0f) magicGripTime = maxFloat(magicGripTime - dt, 0.0f);
    magicPull = maxFloat(magicPull - dt, 0.0f);

    // 2. What each wheel on the ground stands on.
    bool sawBoost = false;
    for (size_t i = 0; i < wheels.size(); ++i) {
        const gaVehicleWheel& w = *wheels[i];
        if (!w.onGround) continue;
        const int32_t k = w.surfaceKind;
        const int32_t f = w.surfaceFlags;
        addSurfaceDrag(k);
        const bool carKind = kind == 0 || (kind >= 9 && kind <= 12);
        // A non-car kind on a hazard gets an upward impulse at a random point up to 1.5 times the
        // box half-diagonal from the centre, then is wrecked along the camera direction.
        if (k == SURFACE_HAZARD && !carKind && !wrecked && m_rigidBody) {
            // Hazard surfaces throw a rider off.
            const elVec3 at = elRandom::pointInSphere(gaVehicleGame.randomState, bodyHalfExtents.length()) * 1.5f;
            applyImpulse(elVec3(0.0f, 10.0f * p.mass, 0.0f), at);
            const elVec3 camera = player ? player->cameraDirection() : elVec3(0, 0, 1);
            wreck(camera.normalised() * 100.0f);
        }
        applySurfaceBog(k);
        if (gaVehicleGame.levelDebug && isLastStepOfRace() && gaVehicleDebugText) {
            char line[96];
            std::snprintf(line, sizeof line, "w%d: surf %s, mod (%s)", static_cast<int>(i), surfaceKindName(k),
                          collisionFlagName(f));
            gaVehicleDebugText(line);
        }
        if (f & COLLISION_FLAG_MAGIC) {
            // A Magic wheel restarts the grip at 1 ms, which the next step's countdown ends unless
            // a wheel touches again; the 0.2 s hold bridges short gaps.
            magicGripTime = 0.001f;
            magicPull = 1.0f;
            // The yaw release fires only when no hold was already running.
            if (magicHoldTime == 0.0f) raiseYawRelease(1.0f, 0.0f);
            magicNormal = m_contactNormal;
            magicHoldTime = 0.2f;
            onMagicSurface = 1;
            // A nearly level normal, with |y| below 0.15, is flattened into a pure wall normal;
            // the wall pull in applyGravityAndGround tests for y == 0.
            if (std::fabs(magicNormal.y) < 0.15f) magicNormal.y = 0.0f;
            magicNormal.normalise();
        }
        if (k == SURFACE_BOOST) {
            onBoostSurface = 1;
            sawBoost = true;
            // Each wheel on a boost pad adds 100 divided by the wheel count, so with every wheel
            // on the pad the total is 100.
            boostSurfaceAmount += 100.0f / static_cast<float>(wheels.size());
        }
    }

    // 3.-4. Leaving a loop or wall: the gravity direction starts afresh.
    if (wasMagic && magicGripTime == 0.0f && magicNormal.y < 0.5f) gravityDir = elVec3();
    if (wheelsOnGround > 0 && magicGripTime == 0.0f) onMagicSurface = 0;

    const elVec3 v = linearVelocity();
    const float speed = v.length();
    // 5. A jolt for every metre of bumpy ground.
    if (surfaceBump > 0.0f) {
        // The distance resets to 0 on each jolt and the remainder is dropped, so jolts come
        // slightly less often than once per metre.
        bumpDistance += speed * dt;
        if (bumpDistance > 1.0f) {
            joltBody(0.5f * surfaceBump, false);
            bumpDistance = 0.0f;
        }
    }
    // 6. Just off a Magic surface the body keeps against it.
    if (magicHoldTime > 0.0f) {
        bool anyOnGround = false;
        for (const gaVehicleWheel* w : wheels) anyOnGround = anyOnGround || w->onGround;
        if (!anyOnGround && m_rigidBody) {
            const elVec3 now = linearVelocity();
            // With no wheel down, the velocity along the wall normal is removed.
            setLinearVelocity(now - magicNormal * elVec3::dot(now, magicNormal));
        }
        magicHoldTime = maxFloat(magicHoldTime - dt, 0.0f);
    }
    // 7.-8.
    if (wheelsOnGround > 0 && m_contactNormal.y < cosLimits[2]) slopeTime = gaVehicleGame.raceClock;
    m_contactFlag = bodyOnGround || wheelsOnGround > 0;

    // 9.-11. Stuck detectors.
    const float spin = angularVelocity().length();
    // A tipped vehicle that is not a motorbike, still touching but with two or fewer wheels down,
    // is righted after 2 s once its spin is below 0.4.
    if (!gaVehicleOwner::isMotorbikeKind(kind) && notUpright && timeSinceContact < 0.2f && wheelsOnGround <= 2) {
        stuckTiltedTime += dt;
        if (stuckTiltedTime >= 2.0f && spin < 0.4f) {
            if (player) player->rightCar();
            stuckTiltedTime = 0.0f;
        }
    } else {
        stuckTiltedTime = 0.0f;
    }
    // All four wheels down in Magic grip and below 0.22352 m/s (0.5 mph) for over 10 s asks for a
    // respawn.
    if (wheelsOnGround == 4 && timeSinceContact < 0.2f && magicGripTime > 0.0f && speed < 0.22352f) {
        stuckMagicTime += dt;
        if (stuckMagicTime > 10.0f) {
            if (player) player->requestRespawn();
            stuckMagicTime = 0.0f;
        }
    } else {
        stuckMagicTime = 0.0f;
    }
    // Kind 6, or kind 4 in event kind word 0 or event type 31, below 1.34112 m/s (3 mph) for over
    // 10 s also asks for a respawn.
    const bool slowKind =
        kind == 6 || (kind == 4 && (gaVehicleGame.eventKindWord == 0 || gaVehicleGame.eventType == 31));
    if (slowKind && speed < 1.34112f && timeSinceContact < 0.2f) {
        stuckSlowTime += dt;
        if (stuckSlowTime > 10.0f) {
            if (player) player->requestRespawn();
            stuckSlowTime = 0.0f;
        }
    } else {
        stuckSlowTime = 0.0f;
    }

    // 12. Lying on its side or roof the body grips; on its wheels it slides.
    if (m_rigidBody) {
        const bool lying =
            elVec3::dot(gravityDir, t.row[1]) > -0.35f && timeSinceContact < 0.2f && wheelsOnGround <= 2;
        // Lying bodies use chassisGrip and bodies on their wheels use forwardGrip, both scaled by
        // 0.004.
        m_rigidBody->setFriction(0.004f * (lying ? p.chassisGrip : p.forwardGrip));
    }

    // 13. Air time and ground distance.
    if (!m_contactFlag) {
        // On the first airborne step off a Magic surface, the spin about the right axis is
        // removed.
        if (airTime == 0.0f && !wrecked && onMagicSurface && m_rigidBody) {
            const elVec3 w = angularVelocity();
            setAngularVelocity(w - t.row[0] * elVec3::dot(w, t.row[0]));
        }
        airTime += dt;
    } else {
        // Landing hands the finished air time to the player before it resets.
        if (airTime > 0.0f && player) player->addAirTime(airTime);
        airTime = 0.0f;
        if ((gaVehicleGame.raceRunning || gaVehicleGame.eventKindWord == 0) && player)
            player->addGroundDistance(elVec3::distance(prevTransform.row[3], t.row[3]));
    }
    // 14. A boost pad left behind counts once.
    if (!sawBoost && onBoostSurface) {
        // sawBoost is fresh each step while onBoostSurface remembers the last one, so the count
        // comes on the first step off the pad.
        onBoostSurface = 0;
        if (player) player->countTokenPickup();
    }
}

// Casts a line from last step's centre to this one; a hit means the centre crossed geometry. The
// first call only stores the point.
void gaVehiclePhys::guardTunnelling() {
    const elVec3 centre = m_boundsCentre.transformedBy(m_transform);
    elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance();
    if (tunnelGuardValid && device && m_rigidBody) {
        tunnelHits.clear();
        const elVec3 path = centre - tunnelGuardPoint;
        elCollisionLine line;
        line.origin = tunnelGuardPoint;
        line.direction = path.normalised();
        line.length = path.length() + 0.0001f;
        device->setQueueFilter(1, 0);
        device->queueLineTest(line, tunnelHits, 0);
        device->runQueuedLineTests();
        if (!tunnelHits.empty()) {
            // Put back on the near side, lifted off the surface by a quarter
            // of the box diagonal, moving 2 m/s away from it.
            const elCollisionHit& hit = tunnelHits.front();
            const elVec3 n = hit.normal;
            const float o = m_boundsSize.length();
            elMatrix43 placed = m_transform;
            const elVec3 origin = placed.row[3];
            placed.row[3] = origin - n * elVec3::dot(origin - hit.point, n) + n * (0.25f * o);
            const elVec3 before = linearVelocity();
            resetTransform(placed, false);
            // The velocity's part along the normal is replaced by 2 m/s outward.
            setLinearVelocity(before - n * elVec3::dot(before, n) + n * 2.0f);
        }
    }
    // Stored on every call, hit or not, so each test spans exactly one step.
    tunnelGuardPoint = centre;
    tunnelGuardValid = 1;
}
