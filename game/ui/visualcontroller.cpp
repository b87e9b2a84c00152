/*
 * Runs gaVisualController's tween list. The add methods fill a Tween and push it. Each update
 * advances every running channel, then writes the interpolated value through apply to every
 * registered target whose mask overlaps the tween's target mask. A tween is dropped on the first
 * update after all its channels finish. Tweens and targets are linked only by the serial a
 * single-object tween gives its own target record, and that record is removed together with its
 * tween.
 */
#include "game/ui/visualcontroller.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/uiitem.h"
#include "engine/visual/visual2d.h"
#include "game/audio/audiogame.h"

namespace {

// Quarter turn in radians. sin(progress * this) eases scale and position: progress 0.5 gives about
// 0.707, so motion starts fast and slows toward the end.
constexpr float kTweenHalfPi = 1.5707964f;
// Every bit is set, so the record matches any tween's target mask. Its top bit also makes
// stopTweens drop it.
constexpr uint32_t kOwnedMask = 0xFFFFFFFFu;

// One channel's progress step; true when it reached its end.
void advance(float& progress, float duration, float dt, bool zeroOnlyIsInstant) {
    // Alpha and colour pass false, so any duration at or below zero finishes at once. Scale and
    // position pass true, so only an exact zero does.
    const bool instant = zeroOnlyIsInstant ? duration == 0.0f : duration <= 0.0f;
    if (instant) {
        progress = 1.0f;
        return;
    }
    // Progress is a 0..1 fraction: with duration 0.5 and dt 0.1 each call adds 0.2. The clamp
    // stops it at exactly 1 so finish can see it.
    if (progress < 1.0f) progress += dt / duration;
    if (progress > 1.0f) progress = 1.0f;
}

elVec2 lerp(const elVec2& a, const elVec2& b, float t) { return elVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }

}  // namespace

// Swapping with empty vectors frees their storage, unlike clear, which keeps the capacity for
// reuse.
void gaVisualController::reset() {
    std::vector<Target>().swap(targets);
    std::vector<Tween>().swap(tweens);
}

void gaVisualController::clear() {
    targets.clear();
    tweens.clear();
}

void gaVisualController::addTween(uint32_t channels, uint32_t targetMask, float alphaFrom, float alphaTo,
                                  float alphaDuration, float scaleDuration, float positionDuration,
                                  float colourDuration, const elVec2& scaleFrom, const elVec2& scaleTo,
                                  const elVec2& positionFrom, const elVec2& positionTo, const elColour& colourFrom,
                                  const elColour& colourTo) {
    // A fresh Tween starts with zero progress and no finished channels, so the masks below just
    // mark the requested channels as running.
    Tween t;
    t.channelMask = channels;
    t.targetMask = targetMask;
    t.alphaFrom = alphaFrom;
    t.alphaTo = alphaTo;
    t.alphaDuration = alphaDuration;
    t.scaleDuration = scaleDuration;
    t.positionDuration = positionDuration;
    t.colourDuration = colourDuration;
    t.scaleFrom = scaleFrom;
    t.scaleTo = scaleTo;
    t.positionFrom = positionFrom;
    t.positionTo = positionTo;
    t.colourFrom = colourFrom;
    t.colourTo = colourTo;
    t.activeChannels |= channels;
    t.finishedChannels &= ~channels;
    tweens.push_back(t);
}

// The single-channel helpers pass neutral values for the other channels. Only the named channel's
// bit is set, so the others are never advanced or applied.
void gaVisualController::addFade(uint32_t mask, float from, float to, float duration) {
    addTween(kAlpha, mask, from, to, duration, 0, 0, 0, elVec2(1, 1), elVec2(1, 1), elVec2(0, 0), elVec2(0, 0),
             elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
}

void gaVisualController::addScale(uint32_t mask, float duration, float fromX, float fromY, float toX, float toY) {
    addTween(kScale, mask, 0, 0, 0, duration, 0, 0, elVec2(fromX, fromY), elVec2(toX, toY), elVec2(0, 0),
             elVec2(0, 0), elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
}

void gaVisualController::addMove(uint32_t mask, float duration, float fromX, float fromY, float toX, float toY) {
    addTween(kPosition, mask, 0, 0, 0, 0, duration, 0, elVec2(1, 1), elVec2(1, 1), elVec2(fromX, fromY),
             elVec2(toX, toY), elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
}

void gaVisualController::addColour(uint32_t mask, float duration, const elColour& from, const elColour& to) {
    addTween(kColour, mask, 0, 0, 0, 0, 0, duration, elVec2(1, 1), elVec2(1, 1), elVec2(0, 0), elVec2(0, 0), from,
             to);
}

// A null object adds nothing. The serial skips 0 on wrap-around, since 0 in ownedTarget means no
// own record.
void gaVisualController::addOwned(const Tween& tween, int32_t kind, void* object) {
    if (!object) return;
    Tween t = tween;
    t.ownedTarget = ++nextSerial;
    if (t.ownedTarget == 0) t.ownedTarget = ++nextSerial;
    targets.push_back(Target{kOwnedMask, kind, object, t.ownedTarget});
    t.activeChannels |= t.channelMask;
    t.finishedChannels &= ~t.channelMask;
    tweens.push_back(t);
}

void gaVisualController::addTweenForVisual(const Tween& tween, elVisual2d* visual) { addOwned(tween, kVisual, visual); }

void gaVisualController::addTweenForItem(const Tween& tween, elUIItem* item) { addOwned(tween, kItem, item); }

void gaVisualController::update() { update(gaAudioGameLink().realStepTime()); }

void gaVisualController::apply(const Tween& t, uint32_t channel) {
    for (const Target& target : targets) {
        // A target is driven when any of its mask bits is in the tween's target mask. Null objects
        // are skipped.
        if (!(target.mask & t.targetMask) || !target.object) continue;
        if (target.kind == kVisual) {
            elVisual2d& v = *static_cast<elVisual2d*>(target.object);
            switch (channel) {
            case kAlpha:
                // Alpha is written only when it changed. The colour case below keeps the current
                // alpha, so the alpha and colour channels never overwrite each other.
                if (v.colour.w != t.alpha) v.setAlpha(t.alpha);
                break;
            case kScale: v.setScale(t.scale.x, t.scale.y); break;
            case kPosition: v.setPosition(t.position.x, t.position.y); break;
            default: v.setColour(t.colour.r, t.colour.g, t.colour.b, v.colour.w); break;
            }
        } else {
            elUIItem& item = *static_cast<elUIItem*>(target.object);
            switch (channel) {
            case kAlpha: item.setAlphaRecursive(t.alpha); break;
            case kScale: item.setScaleRecursive(t.scale); break;
            case kPosition: item.setPosition(t.position); break;
            default: item.setColour(elColour(t.colour.r, t.colour.g, t.colour.b, item.colour.a)); break;
            }
        }
    }
}

void gaVisualController::update(float dt) {
    // The index advances only when the tween is kept, because erasing shifts the next tween into
    // slot i.
    for (size_t i = 0; i < tweens.size();) {
        Tween& t = tweens[i];
        // A tween whose channels all finished on an earlier update is removed here, one frame
        // after its last value was applied. Its own target record, if any, goes with it.
        if ((t.activeChannels & kAllChannels) == 0) {
            if (t.ownedTarget != 0) {
                const uint32_t serial = t.ownedTarget;
                auto it = std::find_if(targets.begin(), targets.end(),
                                       [serial](const Target& r) { return r.ownerSerial == serial; });
                if (it != targets.end()) targets.erase(it);
            }
            tweens.erase(tweens.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Easing depends on the tween's channel mask. A tween containing scale or colour eases
        // both its scale and its position, while an alpha-only or position-only tween moves
        // linearly.
        const bool eased = (t.channelMask & (kScale | kColour)) != 0;
        auto running = [&](uint32_t c) { return (t.activeChannels & c) && !(t.finishedChannels & c); };
        // Reaching 1 moves the channel from active to finished and rewinds its progress to 0.
        auto finish = [&](uint32_t c, float& progress) {
            if (progress >= 1.0f) {
                t.finishedChannels |= c;
                t.activeChannels &= ~c;
                progress = 0.0f;
            }
        };
        if (running(kAlpha)) {
            advance(t.alphaProgress, t.alphaDuration, dt, false);
            t.alpha = t.alphaFrom + (t.alphaTo - t.alphaFrom) * t.alphaProgress;
            apply(t, kAlpha);
            finish(kAlpha, t.alphaProgress);
        }
        if (running(kScale)) {
            advance(t.scaleProgress, t.scaleDuration, dt, true);
            const float e = eased ? std::sin(t.scaleProgress * kTweenHalfPi) : t.scaleProgress;
            t.scale = lerp(t.scaleFrom, t.scaleTo, e);
            apply(t, kScale);
            finish(kScale, t.scaleProgress);
        }
        if (running(kPosition)) {
            advance(t.positionProgress, t.positionDuration, dt, true);
            const float e = eased ? std::sin(t.positionProgress * kTweenHalfPi) : t.positionProgress;
            t.position = lerp(t.positionFrom, t.positionTo, e);
            // Tweens with positionComputeOnly still update t.position for readers but write it to
            // no target.
            if (!t.positionComputeOnly) apply(t, kPosition);
            finish(kPosition, t.positionProgress);
        }
        if (running(kColour)) {
            advance(t.colourProgress, t.colourDuration, dt, false);
            const float c = t.colourProgress;
            t.colour = elColour(t.colourFrom.r + (t.colourTo.r - t.colourFrom.r) * c,
                                t.colourFrom.g + (t.colourTo.g - t.colourFrom.g) * c,
                                t.colourFrom.b + (t.colourTo.b - t.colourFrom.b) * c,
                                t.colourFrom.a + (t.colourTo.a - t.colourFrom.a) * c);
            apply(t, kColour);
            finish(kColour, t.colourProgress);
        }
        ++i;
    }
}

void gaVisualController::stopTweens() {
    // Every tween is removed. Of the targets, only records with the top mask bit set are dropped,
    // and every single-object record has that bit.
    tweens.clear();
    targets.erase(std::remove_if(targets.begin(), targets.end(), [](const Target& r) { return (r.mask & 0x80000000u) != 0; }),
                  targets.end());
}

bool gaVisualController::isTargetAnimating(uint32_t mask) const {
    // This also counts tweens whose channels have all finished but which update has not yet
    // removed.
    for (const Tween& t : tweens)
        if (t.targetMask & mask) return true;
    return false;
}

bool gaVisualController::hasTweenFlags(uint32_t mask) const {
    // This matches on channel bits, not on which channels are still running.
    for (const Tween& t : tweens)
        if (t.channelMask & mask) return true;
    return false;
}
