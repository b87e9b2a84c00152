// What turns a hit on a prop into a result: delayed pushes, the break test against
// the record's BreakForce, the break of trigger-driven props and its animation, the
// smash (points, particles, explosion) and the scoring of props pushed past a plane.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/math/random.h"
#include "game/level/factories/levelviews.h"
#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

namespace {

constexpr float kMaxToppleSpin = 44.704f;
constexpr float kMaxBreakStrength = 22.352f;

// Gives a unit random value from the shared random word, or the midpoint 0.5 when no source is
// wired.
float linearUnit() {
    uint32_t* word = gaPropServices::randomWord ? gaPropServices::randomWord() : nullptr;
    return word ? elRandom::nextUnit(*word) : 0.5f;
}

}  // namespace

// The first push activates the prop once. A prop with an explosion node always takes the break
// test. A delay of zero or less applies the push now. Otherwise pushes are merged. Example: a
// queue of delay 0.3 and length 8, then a push of delay 0.1 and length 5, leaves delay 0.1 and the
// length-8 impulse.
void gaPropBase::applyImpulseAt(const elVec3& impulse, bool breakTest, float delay) {
    const bool physical = config && config->type == 0;
    if (!physical) {
        // Trigger-driven props wait at least a moment, and a smashed one ignores the push.
        delay = std::max(delay, 0.01f);
        if (isSmashed()) return;
    }
    if (!breakQueued && !active) {
        breakQueued = 1;
        active = 1;
        if (gaPropManager* manager = gaPropManager::instance()) manager->activate(this);
    }
    if (nodes && nodes->explosionNode >= 0) breakTest = true;
    if (!(delay > 0.0f)) {
        applyDelayedImpulse(impulse, breakTest);
        return;
    }
    // A queued push: the sooner delay and the stronger impulse win (the queued one on
    // a tie); once asked for, the break test stays on.
    pendingDelay = pendingDelay > 0.0f ? std::min(pendingDelay, delay) : delay;
    if (impulse.lengthSquared() > pendingImpulse.lengthSquared()) pendingImpulse = impulse;
    if (breakTest) pendingFlag = 1;
}

// Clears the queue, then records the impact. With the break test on, a BreakForce above the impact
// is raised to BreakForce + 1, so the break below always happens. Example: BreakForce 20 and a
// length-5 impulse gives a scale of 21/5 and a length of 21. A zero impulse becomes 21 straight
// up. The default BreakForce of -1 breaks on any impact.
void gaPropBase::applyDelayedImpulse(const elVec3& impulse, bool breakTest) {
    pendingDelay = 0.0f;
    pendingImpulse = elVec3();
    pendingFlag = 0;
    maxImpact = impulse.length();
    impactVector = impulse;
    decalShown = 0;
    if (breakTest && config && config->breakForce > maxImpact) {
        const float wanted = config->breakForce + 1.0f;
        impactVector = maxImpact > 0.0f ? impulse * (wanted / maxImpact) : elVec3(0.0f, wanted, 0.0f);
        maxImpact = wanted;
    }
    if (!nodes || !visual || !config || !(config->breakForce <= maxImpact)) return;
    // A physical prop breaks only once, guarded by broken. Its pieces break at the impact, its
    // visual and physics turn off, and it smashes with player -1.
    if (config->type == 0) {
        nodes->exploded = 1;
        if (!broken) {
            syncVisual();
            nodes->breakAtImpact(visual->transform, config, impactVector);
            showVisual(false);
            setPhysicsActive(false);
            if (!isSmashed()) smash(-1);
            broken = 1;
        }
    } else if (!isSmashed()) {
        // Trigger-driven props cap the push at length 10. Example: a length of 25 is scaled by
        // 0.4.
        elVec3 clamped = impulse;
        const float length = clamped.length();
        if (length > 10.0f) clamped = clamped * (10.0f / length);
        elVec3 direction = clamped;
        if (direction.lengthSquared() > 0.0f) direction.normalise();
        smash(0);
        breakNodes(direction, clamped.length(), clamped);
    }
}

// Runs only while no piece animation is going, that is, with the low three bits clear. A decal
// model replaces the visual and sets bit 30. The launch gains 4 plus r·s/22.352·3 upward, with r
// in [0.5, 1]. Example: full strength and r = 1 gives +7; zero strength gives +4. Record types
// other than 1 to 3 leave mode 0.
void gaPropBase::breakNodes(const elVec3& direction, float strength, const elVec3& impulse) {
    if (!nodes || (pieceState & 7) != 0) return;
    pieceState |= int32_t(0x80000000u);
    if (config && config->decal.isValid() && visual) {
        visual->model = config->decal;
        pieceState |= 1 << 30;
    }
    const float s = std::clamp(strength, 0.0f, kMaxBreakStrength);
    elVec3 launch = impulse;
    const float r = 0.5f + 0.5f * linearUnit();
    launch.y += r * s / kMaxBreakStrength * 3.0f + 4.0f;
    const int32_t type = config ? config->type : 0;
    int32_t mode = 0;
    if (type == 1) {
        nodes->fling(launch);
        showVisual(false);
        mode = 1;
    } else if (type == 2) {
        nodes->fling(launch);
        pieceAxis = elVec3::cross(direction, elVec3(0.0f, 1.0f, 0.0f));
        pieceAngle = 0.0f;
        // The topple spin is 0.1 times the strength clamped to 0.1–44.704, giving 0.01 to about
        // 4.47.
        pieceSpin = std::clamp(strength, 0.1f, kMaxToppleSpin) * 0.1f;
        mode = 2;
    } else if (type == 3) {
        nodes->fling(launch);
        mode = 3;
    }
    pieceState = (pieceState & ~7) | mode;
    if (!breakQueued && !active) {
        breakQueued = 1;
        active = 1;
        if (gaPropManager* manager = gaPropManager::instance()) manager->activate(this);
    }
}

// A state machine on the low three bits. Mode 1 waits for rest, then goes idle. Mode 2 tips the
// visual about the axis by up to a quarter turn (angle 1 is 90°), with the spin growing by 1 per
// second. Modes 2 and 3 freeze the nodes at rest and move to 4. Mode 4 stops them moving, goes
// idle and reports the prop removed. Returns whether the nodes still move.
bool gaPropBase::updatePieceAnimation(float dt) {
    const bool atRest = !nodes || nodes->atRest;
    switch (pieceState & 7) {
        case 1:
            if (atRest) pieceState &= ~7;
            break;
        case 2: {
            pieceSpin += dt;
            pieceAngle = std::min(1.0f, pieceAngle + dt * pieceSpin);
            if (visual) {
                elMatrix43 m = m_transform;
                m.orthonormalise();
                const elVec3 at = visual->transform.translation();
                elVec3 axis = pieceAxis;
                if (axis.lengthSquared() > 0.0f) {
                    axis.normalise();
                    m.rotateAboutAxis(axis, pieceAngle * 1.5707964f);
                }
                // Only the rotation comes from the body transform; the visual keeps its own
                // current position.
                m.row[3] = at;
                visual->transform = m;
            }
            if (atRest || !visual) {
                if (nodes) nodes->freeze();
                pieceState = (pieceState & ~7) | 4;
            }
            break;
        }
        case 3:
            if (atRest || !visual) {
                if (nodes) nodes->freeze();
                pieceState = (pieceState & ~7) | 4;
            }
            break;
        case 4:
            if (atRest || !visual) {
                if (nodes) nodes->moving = 0;
                pieceState &= ~7;
                if (gaPropServices::onPropRemoved) gaPropServices::onPropRemoved(this);
            }
            break;
        default:
            break;
    }
    return nodes ? !nodes->atRest : false;
}

// Player -1, used for a physical break, is scored as player 0. Only positive points score here.
// The sound plays at the contact centre, or at the prop itself when no impulse has built up.
void gaPropBase::smash(int32_t playerIndex) {
    clearContactsOnNewStep();
    pieceState |= int32_t(0x80000000u);
    smashPlayer = playerIndex < 0 ? 0 : playerIndex;
    if (config && config->points > 0 && gaPropServices::scorePoints)
        gaPropServices::scorePoints(config->points, scoreMessageId(), smashPlayer);
    emitBreakParticles(playerIndex);
    if (config && config->audio.isValid() && gaPropServices::playSound) {
        elVec3 at;
        getContactCentre(at);
        if (m_impulseSum <= 0.0f) at = position();
        gaPropServices::playSound(config->audio, at, randomPitch());
    }
    // At most one prop explodes per frame; the others wait for a free frame.
    retryExplosion();
}

// The manager zeroes the counter each update. The first caller in a frame explodes, and later
// callers set explodePending and stay active so they try again. Without a manager the count is 1,
// so the prop always explodes.
void gaPropBase::retryExplosion() {
    gaPropManager* manager = gaPropManager::instance();
    const int32_t count = manager ? ++manager->explosionsThisFrame : 1;
    if (count > 1) {
        explodePending = 1;
        if (!active) {
            active = 1;
            if (manager) manager->activate(this);
        }
        return;
    }
    explodePending = 0;
    explode();
}

// With no particle nodes, one burst fires 1 unit above the visual, or above the body transform
// when there is no visual. Otherwise each node fires, its matrix applied to that transform.
void gaPropBase::emitBreakParticles(int32_t) {
    // Particle kinds come from the record; the level's particle sets draw them.
    if (particleKind == 0 || !gaPropServices::breakParticles) return;
    if (!nodes || nodes->particleNodes.empty()) {
        elMatrix43 at = visual ? visual->transform : m_transform;
        at.row[3].y += 1.0f;
        gaPropServices::breakParticles(this, particleKind, at);
        return;
    }
    for (const gaPropNodes::ParticleNode& node : nodes->particleNodes)
        gaPropServices::breakParticles(this, particleKind, (visual ? visual->transform : m_transform) * node.matrix);
}

// Each prop scores once, guarded by scored, and only while it is whole, physically active and
// moving. The first plane with a positive signed distance scores for player 0. It also picks an
// impact sound by dynamic mass: 3000 or more gives index 0, 1000 or more gives 1, else 2. Example:
// a mass of 1500 plays impactSound[1].
void gaPropBase::checkPlanes(const std::vector<elVec4>& planes) {
    if ((pieceState & 7) != 0 || isSmashed() || !physicsActive || scored || !rigidBody()) return;
    if (rigidBody()->getLinearVelocity().length2() <= 0.0f) return;
    const elVec3 p = position();
    for (const elVec4& plane : planes) {
        if (!(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w > 0.0f)) continue;
        scored = 1;
        if (config && config->points != 0 && gaPropServices::scorePoints)
            gaPropServices::scorePoints(config->points, scoreMessageId(), 0);
        const elAudioName& sound = impactSound[dynamicMass >= 3000.0f ? 0 : dynamicMass >= 1000.0f ? 1 : 2];
        if (sound.isValid() && gaPropServices::playSound) gaPropServices::playSound(sound, p, false);
        return;
    }
}
