// Exploding props and proximity mines: the explosion (blast, animation, points),
// the remote detonation by distance, the mine's jump and its pulsing ground ring.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/level/factories/levelviews.h"
#include "game/props/propbase.h"
#include "game/props/propconfig.h"
#include "game/props/propmanager.h"
#include "game/props/propnodes.h"
#include "game/props/propservices.h"

namespace {

// The smooth step (3 - 2v) v^2.
float smooth(float v) { return (3.0f - 2.0f * v) * v * v; }

bool contains(const elName& name, const char* part) { return name.isValid() && std::strstr(name.c_str(), part); }

}  // namespace

float gaMineDecalScale(float remoteDetonationDistSq, float pulse) {
    return std::sqrt(std::max(remoteDetonationDistSq, 1.0f)) * 1.05f * smooth(pulse);
}

void gaPropBase::setupVfx() {
    if (!config) return;
    if (contains(config->vfx, "boom"))
        explosionPooledKind = 5;
    else if (contains(config->vfx, "proxmin"))
        explosionPooledKind = 6;
}

void gaPropBase::explode() {
    if (!nodes || nodes->explosionNode < 0 || exploded) return;
    if (config && contains(config->name, "boom") && gaPropServices::eventType && gaPropServices::eventType() == 14 &&
        markBoomBarrel)
        markBoomBarrel();
    exploded = 1;
    nodes->exploded = 1;
    if (config && gaPropServices::levelExplosion)
        gaPropServices::levelExplosion(position(), config->explosionImpulseInner, config->explosionImpulseOuter,
                                       config->explosionImpulse);
    if (visual) {
        explosionFrame = 0.0f;
        explosionLength = gaPropServices::animationLength ? gaPropServices::animationLength(visual->model.c_str()) : 0.0f;
        showVisual(true);
        visual->flags = uint8_t(visual->flags & ~elVisual3d::kFlagThreeClocks);
        visual->setAnimFrame(0.0f);
    }
    pendingDelay = 0.0f;
    if (config && config->points != 0 && gaPropServices::scorePoints) gaPropServices::scorePoints(config->points, 67, 0);
}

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
    if (exploded || isSmashed() || !config || !(config->remoteDetonationDistSq > 0.0f)) return;
    elVec3 player;
    if (!gaPropServices::firstPlayerPosition || !gaPropServices::firstPlayerPosition(player)) return;
    if (!(elVec3::distanceSquared(player, position()) < config->remoteDetonationDistSq)) return;
    if (isMine) {
        launchVelocity = elVec3(0.0f, 8.0f, 0.0f);
        decalShown = 0;
    } else {
        applyDelayedImpulse(elVec3(0.0f, 1.0f, 0.0f), true);
        explode();
    }
}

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
}

void gaPropBase::resetExplosionState() {
    decalShown = isMine;
    decalPulse = 0.1f;
    decalPulseSpeed = std::fabs(decalPulseSpeed);
    exploded = 0;
    explodePending = 0;
    launchVelocity = elVec3();
    explosionFrame = 0.0f;
    explosionLength = 0.0f;
}
