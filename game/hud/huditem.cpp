/*
 * Implements the base item's show/hide state machine and pop animation. A show or flash from
 * Hidden activates the item in startTransition, and reaching Hidden in finishTransition
 * deactivates it. Called each frame, updateTransition waits out the delay, then eases currentPos
 * and fades alpha between the two poses over duration. updatePopEffect separately runs a 3D group
 * through three stages on game time and finishes the transition after the last.
 */
#include "game/hud/huditem.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "game/base/steptime.h"

namespace {
constexpr float kHalfTurnPi = 3.14159265358979f;
// Lengths of the pop stages: scale, spin about X, spin about Y.
constexpr float kPopStageLength[3] = {0.01f, 0.5f, 0.4f};
}  // namespace

gaHUDItem::gaHUDItem(int32_t playerIndex_, gaHUD* hud_, int32_t id_) : playerIndex(playerIndex_), id(id_), hud(hud_) {}

void gaHUDItem::createPopGroup(elSSP<elVisual2d::group>& group) {
    elSSP<elVisual2d::group> g(new elVisual2d::group());
    g->camera = elSSP<elCamera>(new elCamera());
    g->transform = elMatrix43();
    // Of the group's two last flags the first is set and the second cleared.
    g->cullCounterClockwise = 1;
    g->flip = 0;
    group = g;
}

// Transitions and delays advance on unscaled real time; the pop effect advances on scaled game
// time.
float gaHUDItem::realStep() const { return stepTimeUnscaled; }
float gaHUDItem::gameStep() const { return stepTimeScaled; }

void gaHUDItem::setActive(bool on) {
    active = on ? 1 : 0;
    setVisible(on);
}

// The last flag is ignored. A hide skips any transition: finishTransition leaves the item Hidden
// and deactivates it. A show rewinds the pop effect to stage 0 before starting a type 0
// transition.
void gaHUDItem::show(bool hide, float duration_, float delay_, bool) {
    if (hide) {
        state = Hidden;
        finishTransition();
        return;
    }
    popTime = 0.0f;
    popStage = 0;
    duration = duration_;
    startTransition(0, delay_);
}

void gaHUDItem::startTransition(int32_t type, float delay_) {
    // A hide (type 1) of an item that is already hidden leaves it Hidden, but elapsed and delay
    // are still reset.
    if (state == Hidden && (type == 0 || type == 2)) setActive(true);
    if (type == 0) state = Showing;
    else if (type == 2) state = Flashing;
    else if (type == 1 && state != Hidden) state = Hiding;
    elapsed = 0.0f;
    delay = delay_;
}

void gaHUDItem::finishTransition() {
    // Every state except Showing and Flashing ends as Hidden, so finishing a Shown or FlashDone
    // item hides it.
    if (state == Showing) state = Shown;
    else if (state == Flashing) state = FlashDone;
    else state = Hidden;
    if (state == Hidden) setActive(false);
}

bool gaHUDItem::tickDelay() {
    if (delay > 0.0f) {
        // The call that brings the delay to zero still returns true. With delay 0.02 and steps of
        // 0.016, two calls return true and the third moves the item.
        delay -= realStep();
        if (delay < 0.0f) delay = 0.0f;
        return true;
    }
    return false;
}

void gaHUDItem::updateTransition() {
    if (state == Shown || state == Hidden) return;
    if (tickDelay()) return;
    const float old = alpha;
    elapsed += realStep();
    if (duration > 0.0f && elapsed < duration) {
        const float f = elapsed / duration;
        // Position eases along a half cosine while alpha changes linearly; at f = 0.25, e is about
        // 0.146.
        const float e = 0.5f - 0.5f * std::cos(kHalfTurnPi * f);
        if (state == Showing) {
            currentPos = hiddenPos + (shownPos - hiddenPos) * e;
            alpha = hiddenAlpha + (shownAlpha - hiddenAlpha) * f;
        } else if (state == Hiding || state == Flashing) {
            currentPos = shownPos + (hiddenPos - shownPos) * e;
            alpha = shownAlpha + (hiddenAlpha - shownAlpha) * f;
        }
    } else {
        // Covers the final step and a zero duration, which snaps straight to the end pose.
        if (state == Showing) {
            currentPos = shownPos;
            alpha = shownAlpha;
        } else if (state == Hiding || state == Flashing) {
            currentPos = hiddenPos;
            alpha = hiddenAlpha;
        }
        finishTransition();
    }
    // With a linked fade the transition moves only the position, and applyAlpha is not called.
    if (fadeLinked == 1) alpha = old;
    if (alpha != old) applyAlpha(alpha);
}

void gaHUDItem::updatePopEffect(elSSP<elVisual2d::group> group) {
    if (!group || popStage < 0 || popStage > 2) return;
    const float step = gameStep();
    const float length = kPopStageLength[popStage];
    popTime += step;
    float f = popTime / length;
    // A stage at least as short as the step finishes in one call, as the 0.01 s scale stage does
    // with a 0.016 s frame.
    if (f >= 1.0f) {
        popTime = 0.0f;
        f = 1.0f;
    }
    elMatrix43& m = group->transform;
    if (popStage == 0) {
        const float s = popScaleFrom + (popScaleTo - popScaleFrom) * f;
        m.setAxisScale(s, s, s);
    } else if (popStage == 1) {
        // Stages 1 and 2 turn a little on each call, at popSpin divided by the stage length, so
        // over the stage the turn adds up to about popSpinX or popSpinY.
        m.rotateAboutOwnXAxis(-(step * popSpinX / 0.5f));
    } else {
        elVec3 axis = m.row[1];
        axis.normalise();
        m.rotateAboutAxis(axis, step * popSpinY / 0.4f);
    }
    if (f >= 1.0f) {
        ++popStage;
        if (popStage == 3) {
            finishTransition();
            popTime = 0.0f;
            popStage = 0;
        }
    }
}
