// Crashes and impacts of the handling model: the contact callback, wrecking,
// ghosting, the roll-over sequence, the crash checks of the rider kinds, the
// impact handling after every step, the wheelie and stoppie tracking and
// the hop.

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision/collisiondevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Reacts to the vehicle body's contacts and impacts. onContacts gathers each contact set and flags
// some partners. checkCrash and handleImpacts read the gathered delta-v, mean normal and strongest
// partner to wreck, damage, slow or turn the body. checkRollOver runs a timed roll with stepped
// damage, and trackWheelieTurn keeps wheelieMode, which hop and the control shaping read. wreck
// takes effect only once and tells the player. kindOf maps a missing body to -1, so no kind test
// here matches it.
int32_t kindOf(const elPhysBody* body) { return body ? body->kind() : -1; }

}  // namespace

void gaVehiclePhys::onContacts(const elPhysContactSet& contacts) {
    // timeSinceContact restarts at every contact; other phases treat values below 0.2 s as still
    // touching.
    accumulateContacts(contacts);
    timeSinceContact = 0.0f;
    const int32_t k = kindOf(contacts.partner);
    // Partners of kinds 5, 6, 7 and 9 that are gaPhys bodies get m_secondFlag set when the set
    // holds any contact.
    if ((k == 5 || k == 6 || k == 7 || k == 9) && !contacts.contacts.empty())
        if (gaPhys* partner = dynamic_cast<gaPhys*>(contacts.partner)) partner->m_secondFlag = true;
    // Destructible scenery records the vehicle's hits.
    if ((k == 8 || k == 12) && gaCarDamageServices::recordLevelImpact) {
        // The point is the impulse-weighted mean: impulses 1 and 3 at x=0 and x=4 give x=3.
        float impulse = 0.0f;
        elVec3 weighted;
        for (const elPhysContact& c : contacts.contacts) {
            impulse += c.impulse;
            weighted += c.point * c.impulse;
        }
        // Without any total impulse nothing is recorded, which also keeps the division from
        // dividing by zero.
        if (impulse > 0.0f) gaCarDamageServices::recordLevelImpact(contacts.partner, weighted / impulse, impulse);
    }
}

void gaVehiclePhys::wreck(const elVec3& impulse) {
    // Only the first wreck counts; later impulses are dropped while wrecked is set.
    if (wrecked) return;
    wreckImpulse = impulse;
    wrecked = 1;
    if (player) player->onWrecked();
}

void gaVehiclePhys::setGhosted(bool ghosted) {
    // Ghosting stops simulation and adds the body again with 98 rather than 103 as its last
    // argument.
    simulated = ghosted ? 0 : 1;
    if (m_rigidBody)
        if (elPhysWorld* world = elPhysWorld::instance()) world->addBody(this, 1, ghosted ? 98 : 103);
}

void gaVehiclePhys::checkRollOver() {
    const int32_t kind = vehicleKind();
    // Motorbike kinds and kind 7 never roll over.
    if (gaVehicleOwner::isMotorbikeKind(kind) || kind == 7 || !m_rigidBody) return;
    const float dt = stepTime();
    const elVec3& right = m_transform.row[0];
    const elVec3& up = m_transform.row[1];
    const elVec3 v = linearVelocity();
    if (!(rollOverTimer > 0.0f)) {
        // A roll begins while the body falls, slides sideways faster than 1.78816 m/s (4 mph), has
        // its right axis tilted past a y of about 0.7, and the mean hit distance lies in (0, 2].
        const bool rolling = v.y < 0.0f && std::fabs(lateralSpeed) > 1.78816f && std::fabs(right.y) > 0.6999127f &&
                             meanHitDistance > 0.0f && meanHitDistance <= 2.0f;
        rollOverHold = rolling ? rollOverHold + dt : 0.0f;
        // The conditions must hold for more than 0.25 s; then a 2 s roll starts, its direction
        // taken from the sign of right.y.
        if (rollOverHold > 0.25f) {
            rollOverHold = 0.0f;
            rollOverTimer = 2.0f;
            rollOverDir = right.y < 0.0f ? -1.0f : 1.0f;
            if (player) player->setRolledOver();
        }
        return;
    }
    // The roll ends as soon as the body stops falling.
    if (!(v.y < 0.0f)) {
        rollOverTimer = 0.0f;
        return;
    }
    const float before = rollOverTimer;
    rollOverTimer = maxFloat(0.0f, rollOverTimer - dt);
    elVec3 w = angularVelocity();
    const elVec3 turn = elVec3::cross(right * -rollOverDir, up);
    // The spin is driven like a spring, with stiffness 30 and damping sqrt(30), toward the axis
    // cross(right * -dir, up).
    w += (turn * 30.0f - w * mathSqrt(30.0f)) * dt;
    setAngularVelocity(w);
    // Damage steps as the timer crosses 1.5, 1.0, 0.5 and 0 s.
    const float h = player && player->maxHealth() > 0.0f ? player->health() / player->maxHealth() : 1.0f;
    const float marks[4] = {1.5f, 1.0f, 0.5f, 0.0f};
    const float levels[4] = {0.25f, 0.5f, 0.75f, 0.99f};
    for (int i = 0; i < 4; ++i) {
        // The last mark tests for exactly 0, since the timer is clamped there. A step from 1.52 to
        // 0.98 crosses both 1.5 and 1.0, so the levels 0.25 and then 0.5 are applied in turn.
        const bool crossed = i < 3 ? (before > marks[i] && rollOverTimer <= marks[i]) : (before > 0.0f && rollOverTimer == 0.0f);
        if (crossed) {
            // The applied level never falls below the health fraction.
            rollOverDamageLevel = maxFloat(h, levels[i]);
            if (car) car->applyDamageLevel(rollOverDamageLevel, false);
        }
    }
}

void gaVehiclePhys::trackWheelieTurn() {
    // Without a gravity direction there is no world up, so the mode is left as it is.
    if (gravityDir.isZero()) return;
    const elVec3 worldUp = -gravityDir.normalised();
    const elVec3& forward = m_transform.row[2];
    const float a1 = angleDegrees(worldUp, forward);
    const float a2 = angleDegrees(worldUp, -forward);
    if (!contactFlag()) {
        wheelieMode = 0;
        return;
    }
    if (wheelieMode == 0) {
        // Mode 1 starts on a pitch input of 0.5 either way and records the flat heading at that
        // moment.
        if (std::fabs(pitchInput) >= 0.5f) {
            wheelieHeading = elVec3(forward.x, 0.0f, forward.z).normalised();
            wheelieMode = 1;
        }
        return;
    }
    // Wheels 0 and 1 are the front pair and 2 and 3 the rear; a missing wheel counts as off the
    // ground.
    auto touches = [this](size_t i) { return i < wheels.size() && wheels[i]->onGround; };
    const bool rearDown = touches(2) && touches(3);
    const bool frontDown = touches(0) && touches(1);
    // A wheelie needs the forward axis within 80 degrees of up and at least 0.89408 m/s (2 mph); a
    // stoppie needs the backward axis within 80 degrees of up.
    const bool wheelie = rearDown && a1 < 80.0f && linearVelocity().length() >= 0.89408f && !frontDown;
    const bool stoppie = frontDown && a2 < 80.0f && !rearDown;
    if (!wheelie && !stoppie) {
        wheelieMode = 0;
        return;
    }
    if (stoppie) controls.accelerate = 0.0f;
    const float heading = elVec3::dot(wheelieHeading, forward);
    // Once the heading has turned more than about 46 degrees (41 for a stoppie) from the recorded
    // one, mode 2 or 3 is set; here it leaves those modes only by the resets to 0.
    if (wheelie && heading < 0.7f) wheelieMode = 2;
    if (stoppie && heading < 0.75f) wheelieMode = 3;
}

void gaVehiclePhys::hop() {
    if (!contactFlag() || wrecked || !m_rigidBody) return;
    // No hop during a wheelie or a stoppie.
    const bool inWheelie = (wheelieMode == 1 && pitchInput <= -0.2f) || wheelieMode == 2;
    const bool inStoppie = (wheelieMode == 1 && pitchInput >= 0.2f) || wheelieMode == 3;
    if (inWheelie || inStoppie) return;
    // No hop either while moving backward with the brake at 0.1 or more.
    if (!(forwardSpeed > -0.001f || controls.brake < 0.1f)) return;
    const elVec3 up = m_transform.row[1].normalised();
    if (up.y < 0.6f) return;
    elVec3 direction(0, 1, 0);
    // On a slope, with up.y between 0.6 and 0.88, the hop tilts forward by 0.8 of the forward
    // axis.
    if (up.y <= 0.88f) direction += m_transform.row[2].normalised() * 0.8f;
    // The impulse is hopStrength times mass, so hopStrength acts as a change of velocity.
    if (controls.actionButton) applyImpulse(direction * (carParams.hopStrength * carParams.mass), elVec3());
}

void gaVehiclePhys::checkCrash() {
    if (!m_rigidBody || gravityDir.isZero()) return;
    const int32_t kind = vehicleKind();
    const elVec3 worldUp = -gravityDir.normalised();
    const elMatrix43& t = m_transform;
    // Standing on the nose or the tail.
    if (contactFlag() && !(magicGripTime > 0.0f)) {
        const float a = angleDegrees(worldUp, t.row[2].normalised());
        if (a < 8.0f || a > 172.0f) wreck(t.row[1].normalised());
    }
    if (crashChecksOff) return;
    const float d = contactDeltaV();
    // Kinds 2, 4 and 7 need a steeper side contact: 0.97 against 0.8.
    const float limit = (kind == 2 || kind == 4 || kind == 7) ? 0.97f : 0.8f;
    // In event type 21 the side test uses world up instead of the contact normal; the roof test
    // always uses the contact normal.
    const elVec3 n = gaVehicleGame.eventType == 21 ? worldUp : m_contactNormal;
    const bool side = std::fabs(elVec3::dot(t.row[0], n)) > limit;
    const bool roof = elVec3::dot(t.row[1], m_contactNormal) <= -0.8f;
    // The distance of the body origin from the contact plane, n·p plus w.
    const float planeDistance = std::fabs(elVec3::dot(m_contactNormal, t.row[3]) + m_contactNormalW);
    if (!wrecked && planeDistance <= 2.0f && (side || roof)) {
        // Something within 2 m below the body: the rider is down.
        if (elCollisionDevice3d* device = elSingleton<elCollisionDevice3d>::instance()) {
            elCollisionLine line;
            line.origin = t.row[3];
            line.direction = elVec3(0, -1, 0);
            line.length = 2.0f;
            tunnelHits.clear();
            device->setQueueFilter(1, 0);
            device->queueLineTest(line, tunnelHits, 0);
            device->runQueuedLineTests();
            if (!tunnelHits.empty()) wreck(elVec3());
            tunnelHits.clear();
        }
    }
    const int32_t partner = kindOf(m_strongestPartner);
    // Partners of kinds 6 and 7 never wreck on impact. Otherwise a wreck follows from delta-v
    // above collisionSensitivity, or from delta-v above airCollisionSensitivity with fewer than
    // two wheels down outside any wheelie mode, or from any side or roof contact; the impulse is
    // pushed against the mean normal.
    if (d > 0.0f && partner != 6 && partner != 7 && !wrecked) {
        const bool hard = d > carParams.airCollisionSensitivity && wheelsOnGround < 2 && wheelieMode == 0;
        if (d > carParams.collisionSensitivity || hard || side || roof) wreck(-meanContactNormal() * d);
    }
}

void gaVehiclePhys::handleImpacts() {
    if (!m_rigidBody) return;
    const float d = contactDeltaV();
    // No strongest partner or no delta-v means nothing was hit this step.
    if (!m_strongestPartner || d == 0.0f) return;
    const elVec3 n = meanContactNormal();
    elVec3 c;
    getContactCentre(c);
    const int32_t k = kindOf(m_strongestPartner);
    const elMatrix43& t = m_transform;
    const int32_t kind = vehicleKind();

    // Scraping a wall slows the body.
    if (d > 0.1f && n.y < 0.1f && timeSinceContact > 0.2f) {
        elVec3 v = linearVelocity();
        v.x *= 0.98f;
        v.z *= 0.98f;
        setLinearVelocity(v);
    }
    if (gaVehicleOwner::isMotorbikeKind(kind)) {
        // A hit blocks lean toward one side for 1 s, chosen by the side the normal lies on; see
        // updateVisualLean.
        if (elVec3::dot(t.row[0], n) <= 0.0f)
            stopRightTimer = 1.0f;
        else
            stopLeftTimer = 1.0f;
    }
    // A hard wall hit turns the car along it no faster than 2.5 rad/s.
    if (d > 3.0f && std::fabs(n.y) < 0.4f && carParams.autoSteerActive > 0.0f) {
        elVec3 w = angularVelocity();
        const float along = elVec3::dot(w, n);
        // The spin along the normal is clamped on one side only, chosen by the side of the normal.
        // With the normal along the right axis, a spin of 4 becomes 2.5, adding -1.5 along n.
        const float limited = elVec3::dot(t.row[0], n) <= 0.0f ? maxFloat(along, -2.5f) : minFloat(along, 2.5f);
        w += n * (limited - along);
        setAngularVelocity(w);
        // The assist holds its correction while the car comes off the wall.
        if (assist) assist->holdLevel = 1.0f;
    }
    // Damage.
    if (k != 4 && k != 6 && k != 7 && k != 10 && k != 12) {
        const float s = d;
        if (s > 0.0f) {
            const int32_t eventType = gaVehicleGame.eventType;
            if (player) {
                if (eventType == 7 || eventType == 27 || eventType == 28)
                    player->playVoiceEvent(11);
                else
                    player->endStuntChain();
            }
            // A skeletal car takes the damage itself. Otherwise, above 1 m/s, health drops by up
            // to 10% of its max, linear to full at 20 m/s: s of 10.5 drops 5%.
            if (car && car->bodyNodes && car->bodyNodes->skeleton) {
                car->applyCollisionDamage(s, c);
            } else if (s > 1.0f) {
                if (player) {
                    const float maxHealth = player->maxHealth();
                    const float drop = maxHealth * 0.1f * clampFloat((s - 1.0f) / 19.0f, 0.0f, 1.0f);
                    player->setHealth(clampFloat(player->health() - drop, 0.0f, maxHealth));
                }
                if (car && car->bodyNodes) {
                    // The impact point is moved into the body's local frame by the inverted
                    // transform.
                    elMatrix43 inverse = t;
                    inverse.invert();
                    elMatrix43 at;
                    at.row[3] = c;
                    inverse.applyTo(at);
                    car->bodyNodes->setImpact(at.row[3], s);
                }
            }
            if (elPhysWorld* world = elPhysWorld::instance()) {
                scratchHits.clear();
                // A ray 10 m back along the normal from the contact centre finds the struck
                // surfaces; each hit other than this body passes the low four bits of its value on
                // as the surface kind.
                world->rayTestAll(c, c - n * 10.0f, scratchHits, 36, nullptr);
                for (const elPhysRayHit& hit : scratchHits) {
                    if (!hit.body || hit.body == this) continue;
                    const int32_t surface = hit.surfaceValue & 15;
                    if (player) player->addSurfaceImpact(surface, n, c, s);
                    applySurfaceBog(surface);
                }
                scratchHits.clear();
            }
        }
    }
    // A local player's car flashes and sparks where it hit, unless the partner
    // is a car part or a pickup, or a prop whose description damages little.
    if (d > 0.5f && player && player->isLocal() && car) {
        // A kind 5 partner flashes only when its impact damage factor is above 0.51.
        const bool flash = k == 5 ? m_strongestPartner->impactDamageFactor() > 0.51f : k != 6 && k != 7;
        if (flash) car->showImpactFlash(linearVelocity(), n, c);
    }
    // The player's crash.
    if (gaVehicleGame.eventType != 7 && player) {
        // While airborne, the air threshold applies.
        const float limit =
            isAirborneWithAirTime() ? carParams.airCollisionSensitivity : carParams.collisionSensitivity;
        if (d > limit && k == 12) player->crash();
        // A kind 2 partner crashes the player only in event type 0, or for kinds 1 to 7.
        if (gaVehicleGame.eventType != 0 && !(kind >= 1 && kind <= 7)) return;
        if (d > limit && k == 2) player->crash();
    }
}
