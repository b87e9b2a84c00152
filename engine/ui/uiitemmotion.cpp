// The item's self-driven tweens: move, scale, alpha, rotation, texture
// rotation and texture scroll, each run by a velocity per second until it
// reaches its target, and the per-frame update that advances them.
#include <cmath>

#include "engine/core/math/mathfn.h"
#include "engine/ui/uiitem.h"

namespace {

// An axis of a move slower than this does not move at all.
constexpr float kMinMoveVelocity = 0.01f;

// One step towards the target; the velocity becomes 0 on arrival.
float stepTowards(float value, float dt, float& velocity, float target) {
    const float next = value + dt * velocity;
    if ((velocity > 0.0f && target <= next) || (velocity < 0.0f && target >= next)) {
        velocity = 0.0f;
        return target;
    }
    return next;
}

// True while the delay holds the tween back this frame.
bool waiting(float& delay, float dt) {
    if (delay <= 0.0f) return false;
    delay = delay - dt > 0.0f ? delay - dt : 0.0f;
    return true;
}

}  // namespace

void elUIItem::setPosition(const elVec2& p) {
    position = p;
    moveVelocity = elVec2(0.0f, 0.0f);
    layout();
}

void elUIItem::moveTo(const elVec2& target, float duration, float delay) {
    if (duration <= 0.0f) {
        setPosition(target);
        return;
    }
    moveDelay = delay;
    moveTarget = target;
    moveVelocity = elVec2((target.x - position.x) / duration, (target.y - position.y) / duration);
    if (std::fabs(moveVelocity.x) < kMinMoveVelocity) moveVelocity.x = 0.0f;
    if (std::fabs(moveVelocity.y) < kMinMoveVelocity) moveVelocity.y = 0.0f;
    if (moveVelocity.x == 0.0f && moveVelocity.y == 0.0f) {
        position = target;
        layout();
    }
}

bool elUIItem::isAnimating() const {
    if (moveVelocity.x != 0.0f || moveVelocity.y != 0.0f) return true;
    for (const elSSP<elUIItem>& child : children)
        if (child->isAnimating()) return true;
    return false;
}

void elUIItem::scaleTo(const elVec2& target, float duration, float delay) {
    if (duration <= 0.0f) {
        setScale(target);
        return;
    }
    scaleTarget = target;
    scaleDelay = delay;
    scaleVelocity = elVec2((target.x - scale.x) / duration, (target.y - scale.y) / duration);
}

void elUIItem::scaleToRecursive(const elVec2& target, float duration) {
    scaleTo(target, duration, 0.0f);
    for (elSSP<elUIItem>& child : children) child->scaleToRecursive(target, duration);
}

void elUIItem::setScaleRecursive(const elVec2& s) {
    setScale(s);
    for (elSSP<elUIItem>& child : children) child->setScaleRecursive(s);
}

void elUIItem::fadeTo(float alpha, float duration, float delay) {
    if (duration <= 0.0f) {
        setAlpha(alpha);
        return;
    }
    alphaTarget = alpha;
    alphaDelay = delay;
    alphaVelocity = (alpha - colour.a) / duration;
}

void elUIItem::rotateTextureTo(float degrees, float duration, float delay) {
    if (duration <= 0.0f) {
        textureRotationVelocity = 0.0f;
        setTextureRotationDegrees(degrees);
        return;
    }
    textureRotationTarget = degrees * kDegToRad;
    textureRotationDelay = delay;
    textureRotationVelocity = (textureRotationTarget - rotation) / duration;
}

void elUIItem::update(float dt) {
    // 1. Presses end when their buttons are let go.
    endReleasedPress();
    // 2. Move.
    if ((moveVelocity.x != 0.0f || moveVelocity.y != 0.0f) && !waiting(moveDelay, dt)) {
        if (moveVelocity.x != 0.0f) position.x = stepTowards(position.x, dt, moveVelocity.x, moveTarget.x);
        if (moveVelocity.y != 0.0f) position.y = stepTowards(position.y, dt, moveVelocity.y, moveTarget.y);
        layout();
    }
    // 3. Scale.
    if ((scaleVelocity.x != 0.0f || scaleVelocity.y != 0.0f) && !waiting(scaleDelay, dt)) {
        elVec2 s = scale;
        if (scaleVelocity.x != 0.0f) s.x = stepTowards(s.x, dt, scaleVelocity.x, scaleTarget.x);
        if (scaleVelocity.y != 0.0f) s.y = stepTowards(s.y, dt, scaleVelocity.y, scaleTarget.y);
        setScale(s);
    }
    // 4. Rotation.
    if (rotationVelocity != 0.0f && !waiting(rotationDelay, dt))
        setRotation(stepTowards(rotation, dt, rotationVelocity, rotationTarget));
    // 5. Texture rotation.
    if (textureRotationVelocity != 0.0f && !waiting(textureRotationDelay, dt))
        setTextureRotationDegrees(stepTowards(rotation, dt, textureRotationVelocity, textureRotationTarget) *
                                  kRadToDeg);
    // 6. Texture scroll, wrapped inside each visual's texture rectangle.
    if (textureScrollSpeed.x != 0.0f || textureScrollSpeed.y != 0.0f) {
        for (VisualEntry& e : visuals) {
            if (!e.visual) continue;
            elVisual2d& v = *e.visual;
            elVec2 offset = v.uvOffset;
            const float rangeU = v.uvMax.x - v.uvMin.x, rangeV = v.uvMax.y - v.uvMin.y;
            // A rectangle of no width or height has nothing to scroll through.
            if (rangeU != 0.0f) offset.x = fmodPositive(offset.x + dt * textureScrollSpeed.x - v.uvMin.x, rangeU) + v.uvMin.x;
            if (rangeV != 0.0f) offset.y = fmodPositive(offset.y + dt * textureScrollSpeed.y - v.uvMin.y, rangeV) + v.uvMin.y;
            v.setUvTransform(offset, v.uvPivot, v.uvRotationScale[0], v.uvRotationScale[1]);
        }
    }
    // 7. Alpha.
    if (alphaVelocity != 0.0f && !waiting(alphaDelay, dt)) setAlpha(stepTowards(colour.a, dt, alphaVelocity, alphaTarget));
    // 8.
    for (size_t i = 0; i < children.size(); ++i) children[i]->update(dt);
}
