// Exploding props and proximity mines: the explosion (blast, animation, points),
// the remote detonation by distance, the mine's jump and its pulsing ground ring.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/animation/animcontroller.h"
#include "engine/visual/visualkinds.h"
#include "game/base/statemanager.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

namespace {

// The smooth step (3 - 2v) v^2.
float smooth(float v) { return (3.0f - 2.0f * v) * v * v; }

// True only when the name is valid and its text holds part somewhere. An invalid name never
// matches, so callers can test optional record names such as vfx without checking them first.
bool contains(const elName& name, const char* part) { return name.isValid() && std::strstr(name.c_str(), part); }

}  // namespace

// The ring's size follows the detonation distance: the square root of the squared distance,
// floored at 1 so the unset default of -1 still gives a unit ring, then times 1.05 and eased by
// the pulse. Example: distSq 16 and pulse 0.5 give 4 × 1.05 × smooth(0.5) = 4 × 1.05 × 0.5 = 2.1.
float gaMineDecalScale(float remoteDetonationDistSq, float pulse) {
    return std::sqrt(std::max(remoteDetonationDistSq, 1.0f)) * 1.05f * smooth(pulse);
}

// All three slots are cleared first, so every early return leaves them invalid. Only event type 27
// gives sounds, and a null event name counts as empty. A name holding "y28" gives none, one
// holding "y20" gives the crash set, and any other name gives the splash set, in large, medium,
// small order.
void gaPropImpactSounds(int32_t eventType, const char* eventName, elAudioName out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = elAudioName();
    if (eventType != 27) return;
    const char* name = eventName ? eventName : "";
    if (std::strstr(name, "y28")) return;
    static const char* const kCrash[3] = {"crashLrg", "crashMed", "crashSml"};
    static const char* const kSplash[3] = {"splashLrg", "splashMed", "splashSml"};
    const char* const* names = std::strstr(name, "y20") ? kCrash : kSplash;
    for (int i = 0; i < 3; ++i) out[i] = elAudioName(names[i]);
}

// The record's vfx name selects one explosion effect. It is tested for "boom" first, so a name
// holding both parts gets kind 5. A "boom" or "proxmin" name uses a pooled kind and reports it to
// explosiveKindPresent. Any other non-empty name gets its own effect instance. The drop effect is
// made independently of that choice.
void gaPropBase::setupVfx() {
    if (!config) return;
    if (contains(config->vfx, "boom")) {
        explosionPooledKind = 5;
        if (gaPropServices::explosiveKindPresent) gaPropServices::explosiveKindPresent(5);
    } else if (contains(config->vfx, "proxmin")) {
        explosionPooledKind = 6;
        if (gaPropServices::explosiveKindPresent) gaPropServices::explosiveKindPresent(6);
    } else if (config->vfx.isValid() && config->vfx.c_str()[0] && gaPropServices::makeVfx) {
        // The instance name is the prop name plus "expl"; snprintf truncates it to the 80-byte
        // buffer.
        char instance[80];
        std::snprintf(instance, sizeof instance, "%sexpl", name);
        explosionVfx = gaPropServices::makeVfx(config->vfx.c_str(), instance, m_transform);
    }
    if (config->vfxOnDrop.isValid() && config->vfxOnDrop.c_str()[0] && gaPropServices::makeVfx) {
        char instance[80];
        std::snprintf(instance, sizeof instance, "%sdrop", name);
        dropVfx = gaPropServices::makeVfx(config->vfxOnDrop.c_str(), instance, m_transform);
    }
}

// Both effects can fire together: the pooled drop kind when it is set (>= 0), and the prop's own
// drop effect when setupVfx made one.
void gaPropBase::playDropEffects() {
    if (dropPooledKind >= 0 && gaPropServices::spawnPooledVfx) gaPropServices::spawnPooledVfx(dropPooledKind, m_transform);
    if (dropVfx && gaPropServices::startVfx) gaPropServices::startVfx(dropVfx, m_transform);
}

void gaPropBase::playMineSound1() {
    if (mineSound[0].isValid() && gaPropServices::playSound) gaPropServices::playSound(mineSound[0], position(), false);
}

void gaPropBase::playMineSound3() {
    if (mineSound[2].isValid() && gaPropServices::playSound) gaPropServices::playSound(mineSound[2], position(), false);
}

// Any running loop is stopped first, so a restart never leaves two loops playing. loopSound stays
// empty when the second mine sound is invalid.
void gaPropBase::startMineLoop() {
    stopMineLoop();
    if (mineSound[1].isValid() && gaPropServices::playLoop) loopSound = gaPropServices::playLoop(mineSound[1], position());
}

void gaPropBase::stopMineLoop() {
    if (loopSound) loopSound->stop();
    loopSound.reset();
}

// This runs once: it needs nodes with an explosion node, and the exploded byte keeps it from
// running again until resetExplosionState clears it.
void gaPropBase::explode() {
    if (!nodes || nodes->explosionNode < 0 || exploded) return;
    if (config && contains(config->name, "boom") && gaPropServices::eventType && gaPropServices::eventType() == 14 &&
        markBoomBarrel)
        markBoomBarrel();
    // Both flags are set before the blast is raised, so a blast that reaches this prop again and
    // leads back here returns at the first test.
    exploded = 1;
    nodes->exploded = 1;
    if (gaStateManager::traceChanges) {
        const elVec3 at = position();
        std::fprintf(stderr, "pelmar: prop %s explodes at %.1f %.1f %.1f\n", name, at.x, at.y, at.z);
    }
    if (config && gaPropServices::levelExplosion)
        gaPropServices::levelExplosion(position(), config->explosionImpulseInner, config->explosionImpulseOuter,
                                       config->explosionImpulse);
    // The visual is shown and played from frame 0 over the model's animation length.
    // kFlagThreeClocks is cleared here and set back by updateExplosionAnim when the animation
    // ends.
    if (visual) {
        explosionFrame = 0.0f;
        explosionLength = gaPropServices::animationLength ? gaPropServices::animationLength(visual->model.c_str()) : 0.0f;
        showVisual(true);
        visual->flags = uint8_t(visual->flags & ~elVisual3d::kFlagThreeClocks);
        visual->setAnimFrame(0.0f);
    }
    if (explosionPooledKind >= 0 && gaPropServices::spawnPooledVfx)
        gaPropServices::spawnPooledVfx(explosionPooledKind, m_transform);
    if (explosionVfx && gaPropServices::startVfx) gaPropServices::startVfx(explosionVfx, m_transform);
    // Any queued push loses its delay once the prop has exploded.
    pendingDelay = 0.0f;
    // Any non-zero points are scored here, negative ones included, for player 0.
    if (config && config->points != 0 && gaPropServices::scorePoints) gaPropServices::scorePoints(config->points, 67, 0);
}

// Frames advance at 30 per second; a zero length, whether there is no animation or none was found,
// skips this entirely. Example: a length of 45 ends after 1.5 s. The visual is then hidden, its
// flag restored and the length zeroed, so the next call returns at once.
void gaPropBase::updateExplosionAnim(float dt) {
    if (!(explosionLength > 0.0f) || !visual) return;
    explosionFrame += 30.0f * dt;
    if (explosionFrame >= explosionLength) {
        explosionFrame = 0.0f;
        explosionLength = 0.0f;
        showVisual(false);
        visual->flags = uint8_t(visual->flags | elVisual3d::kFlagThreeClocks);
    } else {
        visual->setAnimFrame(explosionFrame);
    }
}

// There are two phases. While launchVelocity is non-zero the mine is mid-jump. From 8 units per
// second against 15 it peaks after 8/15 ≈ 0.53 s, about 8²/(2·15) ≈ 2.1 units up. At the peak it
// takes an upward push with the break test and explodes. Otherwise the code checks whether a
// player is in range.
void gaPropBase::updateDetonation(float dt) {
    if (launchVelocity.lengthSquared() > 0.0f) {
        // The mine's jump: up against 15 units per second squared, exploding at the top.
        launchVelocity.y -= 15.0f * dt;
        m_transform.row[3] = m_transform.row[3] + launchVelocity * dt;
        syncVisual();
        if (launchVelocity.y <= 0.0f) {
            launchVelocity = elVec3();
            applyDelayedImpulse(elVec3(0.0f, 1.0f, 0.0f), true);
            explode();
        }
        return;
    }
    // A detonation distance that is not positive (the default is -1) turns remote detonation off.
    if (exploded || isSmashed() || !config || !(config->remoteDetonationDistSq > 0.0f)) return;
    elVec3 player;
    if (!gaPropServices::firstPlayerPosition || !gaPropServices::firstPlayerPosition(player)) return;
    if (!(elVec3::distanceSquared(player, position()) < config->remoteDetonationDistSq)) return;
    // A mine only starts its jump here and explodes at the top of it. Any other prop is pushed and
    // explodes at once.
    if (isMine) {
        launchVelocity = elVec3(0.0f, 8.0f, 0.0f);
        // The ring is hidden as soon as the mine leaps.
        decalShown = 0;
        placeMineDecal();
        // The legs kick out again from their first frame.
        if (mineLegs) {
            mineLegs->stopLayer(0, false);
            mineLegs->playLayerNow(0, true);
        }
    } else {
        applyDelayedImpulse(elVec3(0.0f, 1.0f, 0.0f), true);
        explode();
    }
}

// decalPhase advances at 0.25 per second and wraps within 0 to 100. decalPulse climbs at
// decalPulseSpeed and restarts from 0 after passing 1. With a negative speed it is held at 0 and
// the speed flips back to positive. Alpha fades as the ring grows. Example: pulse 0.1 gives fade
// 0.9 and alpha (3 − 1.8) × 0.81 ≈ 0.97.
void gaPropBase::updateDecalPulse(float dt) {
    if (!isMine) return;
    decalPhase += 0.25f * dt;
    if (decalPhase > 100.0f) decalPhase -= 100.0f;
    decalPulse += dt * decalPulseSpeed;
    if (decalPulse > 1.0f) {
        decalPulse = 0.0f;
    } else if (decalPulse < 0.0f) {
        decalPulse = 0.0f;
        decalPulseSpeed = -decalPulseSpeed;
    }
    decalScale = gaMineDecalScale(config ? config->remoteDetonationDistSq : -1.0f, decalPulse);
    decalFade = 1.0f - decalPulse;
    decalAlpha = smooth(decalFade);
    placeMineDecal();
    if (mineLegs) mineLegs->update(dt);
}

// The ring is placed before it joins the main view and gets its graphics context, so its
// projection is set before it can be drawn. The legs controller is made only when the prop has a
// visual.
void gaPropBase::makeMineVisuals() {
    // The ring: projected straight down onto the track at the rest position.
    mineDecal = new elVisualDecal();
    mineDecal->name = elModelResource(kMineDecalModel);
    mineDecal->contextName = elModelResource(kMineDecalTexture);
    mineDecal->words[0] = 2;
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance())
        if (elCollisionPrimitive3d* surface = env->decalTarget()) mineDecal->setTarget(surface);
    placeMineDecal();
    if (gaLevelViews::addToMainView) gaLevelViews::addToMainView(mineDecal.get());
    if (elGraphicsDevice* gd = elGraphicsDevice::instance()) gd->createVisualContext(mineDecal.get(), 0);
    // The legs: one animation layer on the mine's own visual.
    if (!visual) return;
    mineLegs = new elAnimController(visual.get());
    mineLegs->resetLayers();
    mineLegs->addAnimation(elAnimationResource(kMineLegsAnimation), elAnimLayer::kOnce);
}

// The projection's first row points down the y axis and its origin is the rest position. The ring
// therefore stays on the ground where the mine sat, even while the mine jumps.
void gaPropBase::placeMineDecal() {
    if (!mineDecal) return;
    elMatrix43& p = mineDecal->projection;
    p.setIdentity();
    p.row[0] = elVec3(0.0f, -1.0f, 0.0f);
    p.row[3] = restTransform.row[3];
    mineDecal->factor = decalScale;
    mineDecal->pair[0] = decalPhase;
    mineDecal->colour[3] = decalAlpha;
    mineDecal->changed = 1;
    gaLevelViews::setShown(mineDecal.get(), decalShown != 0);
}

// The ring is shown again only for mines. The pulse restarts at 0.1 with a positive speed, so the
// ring grows again rather than shrinking. Both owned effects are stopped only when stopVfx is
// available.
void gaPropBase::resetExplosionState() {
    decalShown = isMine;
    decalPulse = 0.1f;
    decalPulseSpeed = std::fabs(decalPulseSpeed);
    if (mineLegs) mineLegs->resetLayers();
    placeMineDecal();
    exploded = 0;
    explodePending = 0;
    launchVelocity = elVec3();
    explosionFrame = 0.0f;
    explosionLength = 0.0f;
    if (gaPropServices::stopVfx) {
        if (explosionVfx) gaPropServices::stopVfx(explosionVfx);
        if (dropVfx) gaPropServices::stopVfx(dropVfx);
    }
}
