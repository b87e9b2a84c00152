/*
 * Owns the level's destructible objects and steps them each frame. After reset, update counts
 * settleTimer down from 4 s. When it runs out, every unsuspended, ground-placed object with a
 * rigid body is allowed to deactivate, and settled keeps this to once per reset. smashPoints hands
 * out points under one shared cool-down, and applyExplosion pushes and damages objects by their
 * distance from the centre.
 */
#include "game/destructibles/damagemanager.h"

#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "game/destructibles/damageobj.h"
#include "game/destructibles/damageservices.h"

gaDamageManager::gaDamageManager() { objects.reserve(64); }

gaDamageManager::~gaDamageManager() { objects.clear(); }

void gaDamageManager::update() {
    if (objects.empty()) return;
    // With no frame-time service, dt is 0, so neither timer advances.
    const float dt = gaDamageServices::frameSeconds ? gaDamageServices::frameSeconds() : 0.0f;
    if (!settled) {
        settleTimer -= dt;
        if (!(settleTimer > 0.0f)) {
            for (auto& object : objects)
                if (!object->suspended && object->placeOnGround && object->rigidBody())
                    object->rigidBody()->forceActivationState(WANTS_DEACTIVATION);
            settled = 1;
        }
    }
    for (auto& object : objects) object->update();
    if (scoreCooldown > 0.0f) scoreCooldown -= dt;
}

void gaDamageManager::reset() {
    for (auto& object : objects) object->resetContactState();
    settled = 0;
    scoreCooldown = 0.0f;
    settleTimer = 4.0f;
}

uint32_t gaDamageManager::smashPoints(float strength, float cooldown) {
    // Strengths below 2, NaN, or a running cool-down score nothing and leave the cool-down
    // untouched.
    if (!(strength >= 2.0f) || scoreCooldown > 0.0f) return 0;
    scoreCooldown = cooldown < 0.0f ? 0.1f : cooldown;
    const float e = (strength - 2.0f) / 8.0f;
    if (e < 0.0f) return 125;
    // Strength 6 gives e = 0.5, so 0.5 × 235 + 125 = 242 points; strength 10 or more gives 360.
    if (e < 1.0f) return uint32_t(e * 235.0f + 125.0f);
    return 360;
}

void gaDamageManager::applyExplosion(const elVec3& c, float a, float b, float strength) {
    const float a2 = a * a, b2 = b * b;
    for (auto& object : objects) {
        const elVec3 o = object->m_transform.translation();
        const float d2 = elVec3::distanceSquared(o, c);
        if (d2 >= b2) continue;
        // Full strength inside the inner radius, falling linearly on squared distance to zero at
        // the outer radius. With radii 2 and 4, an object 3 away gets f = 1 − (9 − 4)/12 ≈ 0.58.
        const float f = d2 > a2 ? 1.0f - (d2 - a2) / (b2 - a2) : 1.0f;
        const float s = strength * f;
        elVec3 direction = o - c;
        if (direction.lengthSquared() <= 0.0f)
            direction = elVec3(0, 0, 1);
        else
            direction.normalise();
        direction = direction * s;
        direction.rotateTowards(elVec3(0, 1, 0), 0.5235988f);
        // A push left pointing down is mirrored upward, and an exactly flat push gets y = 2, so no
        // object is driven into the ground.
        if (direction.y < 1.0f) {
            if (direction.y < 0.0f)
                direction.y = -direction.y;
            else if (direction.y == 0.0f)
                direction.y = 2.0f;
        }
        if (btRigidBody* rb = object->rigidBody()) {
            // Contact response is switched back on so the pushed body collides.
            rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
            object->applyForce(direction, direction * (0.1f * s));
        }
        // Impact damage of 20·f is applied even to objects without a rigid body.
        object->applyImpact(20.0f * f, c);
    }
}
