/*
 * Drives the results screen's intro and count one frame at a time. update first walks the
 * one-second intro phases, sampling the keyframe curves into the pose fields the sheet reads. Once
 * phase 1 ends, it counts displayedValue from startValue to targetValue, brings the time bonus in
 * through three tween-gated steps and counts that in too. reset must come before the first update
 * of each result; tweens may stay null. Goal checks latch as the count goes, and finish closes the
 * count with a pop on the digits.
 */
#include "game/results/resultstally.h"

#include <cmath>

#include "engine/core/math/mathfn.h"
#include "game/ui/visualcontroller.h"

namespace {

// The main count's length: f = tallyTime * 0.5 reaches 1 after 2 s.
constexpr float kCountSeconds = 2.0f;

// The scale drops from 8 to 0.8 by 0.15, settles at 2 by 0.25 and holds; at t = 0.2 it is 0.8 +
// 1.2 * 0.05 / 0.1 = 1.4.
constexpr gaResultsCurveKey kSlamScaleKeys[] = {{0.0f, 8.0f}, {0.15f, 0.8f}, {0.25f, 2.0f}, {1.0f, 2.0f}};
constexpr gaResultsCurve kSlamScale = {kSlamScaleKeys, 4, 1, 9};
constexpr gaResultsCurveKey kFlairAlphaKeys[] = {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.7f, 0.7f}, {1.0f, 0.0f}};
constexpr gaResultsCurve kFlairAlpha = {kFlairAlphaKeys, 4, 1, 10};
constexpr gaResultsCurveKey kGroupFadeKeys[] = {{0.0f, 0.0f}, {0.2f, 1.0f}, {1.0f, 1.0f}};
constexpr gaResultsCurve kGroupFade = {kGroupFadeKeys, 3, 1, 10};
// The stamp has made its point once the sheet is in: it fades out over the
// third phase and leaves the outcome to the sheet's own caption.
constexpr gaResultsCurveKey kSlamFadeKeys[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
constexpr gaResultsCurve kSlamFade = {kSlamFadeKeys, 2, 1, 10};

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// fmod keeps the sign of v, so a negative remainder is moved up by one period: -1 with m = 2 pi
// gives 2 pi - 1.
float wrapPositive(float v, float m) {
    const float r = std::fmod(v, m);
    return r < 0.0f ? r + m : r;
}

}  // namespace

// Picks the last key among the first count-1 whose time is at or before t and interpolates toward
// the next key; a zero-length span takes the later key's value. Null keys or no keys give 0, and a
// single key gives its value for any t.
float evaluateCurve(float t, const gaResultsCurve& curve) {
    if (!curve.keys || curve.count <= 0) return 0.0f;
    if (curve.count == 1) return curve.keys[0].value;
    t = clamp01(t);
    int32_t i = 0;
    for (int32_t k = 0; k < curve.count - 1; ++k)
        if (curve.keys[k].time <= t) i = k;
    const gaResultsCurveKey& a = curve.keys[i];
    const gaResultsCurveKey& b = curve.keys[i + 1];
    const float span = b.time - a.time;
    const float v = span > 0.0f ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
    if (curve.channel >= 3 && curve.channel <= 5) {
        const float angle = wrapPositive(v, kTwoPi);
        return curve.sign == 0 ? -angle : angle;
    }
    return v;
}

void gaResultsTally::reset(int32_t type, float start, float target, int32_t bonus, float left, bool lower,
                           bool failedEvent, const float (&goals)[3]) {
    raceType = type;
    introPhase = 0;
    introTime = 0.0f;
    tallyState = kWaiting;
    tallyTime = 0.0f;
    tickTimer = 0.0f;
    bonusStep = 0;
    startValue = start;
    displayedValue = start;
    targetValue = target;
    timeBonus = bonus;
    timeLeft = left;
    timeLeftShown = left;
    lowerIsBetter = lower;
    failed = failedEvent;
    for (int i = 0; i < 3; ++i) {
        goalTargets[i] = goals[i];
        goalReached[i] = false;
    }
    slamScale = 0.0f;
    slamFade = 1.0f;
    ticks = 0;
    bonusShown = false;
    posedPhase = -1;
    flairAlpha = 0.0f;
    groupFade = 0.0f;
}

// Scans the controller's tweens for one on the slide mask with the position channel active and
// reads its x; with no controller or no such tween the panel counts as at rest.
float gaResultsTally::bonusOffset() const {
    if (!tweens) return 0.0f;
    for (const gaVisualController::Tween& t : tweens->tweens)
        if ((t.targetMask & kBonusSlideMask) && (t.activeChannels & gaVisualController::kPosition))
            return t.position.x;
    return 0.0f;
}

// Overshoot is dropped rather than carried: with 0.0167 s frames the timer passes 0.06 on every
// fourth frame, about 15 ticks a second.
void gaResultsTally::tick(float frameTime) {
    tickTimer += frameTime;
    if (tickTimer > kTickSeconds) {
        ++ticks;
        tickTimer = 0.0f;
    }
}

void gaResultsTally::finish() {
    bonusShown = true;
    if (tweens) tweens->addScale(kDigitsMask, kClosingPopSeconds, kClosingPopScale, kClosingPopScale, 1.0f, 1.0f);
    tallyTime = 0.0f;
    tallyState = kDone;
    // The lower-is-better check compares the goals with targetValue, so it gives its final answer
    // once counting ends.
    if (!failed && lowerIsBetter) updateGoalChecks();
}

void gaResultsTally::update(float frameTime) {
    // The intro.
    posedPhase = -1;
    // On the frame a phase ends, the time is reset and not advanced, and no pose is sampled. Race
    // type 6 goes from phase 0 straight to phase 3 and keeps slamFade whole.
    if (introTime >= 1.0f && introPhase != 3) {
        introTime = 0.0f;
        introPhase = introPhase == 0 && raceType == 6 ? 3 : introPhase + 1;
        // Past the third phase the stamp is gone.
        if (introPhase == 3 && raceType != 6) slamFade = 0.0f;
    } else if (introPhase != 3) {
        posedPhase = introPhase;
        if (introPhase == 0) {
            slamScale = evaluateCurve(introTime, kSlamScale);
            flairAlpha = evaluateCurve(introTime, kFlairAlpha);
        }
        if (introPhase == 1) groupFade = evaluateCurve(introTime, kGroupFade);
        if (introPhase == 2) slamFade = evaluateCurve(introTime, kSlamFade);
        // Counting starts on the frame whose time completes phase 1, so the count begins as the
        // intro's second phase ends.
        if (introPhase == 1 && introTime + frameTime >= 1.0f && tallyState == kWaiting) tallyState = kCounting;
        introTime += frameTime;
    }
    if (tallyState != kCounting) return;
    // Example: start 0, target 500 and tallyTime 1.0 give f = 0.5 and 250 shown; when f reaches 1,
    // tallyTime is reset for the bonus count.
    if (displayedValue < targetValue) {
        if (tallyTime < kCountSeconds) tallyTime += frameTime;
        tick(frameTime);
        const float f = clamp01(tallyTime * 0.5f);
        displayedValue = startValue + f * (targetValue - startValue);
        if (f >= 1.0f) tallyTime = 0.0f;
        if (!failed) updateGoalChecks();
        return;
    }
    // Matches only after the bonus count snapped displayedValue to the exact sum below; with no
    // bonus it matches on the frame after the main count reaches the target.
    if (float(timeBonus) + targetValue == displayedValue) {
        finish();
        return;
    }
    // The bonus: the panel slides in, then pops, then one second of counting.
    if (bonusStep < 3) {
        if (!tweens) {
            ++bonusStep;
            return;
        }
        if (bonusStep == 0) {
            tweens->addTween(gaVisualController::kPosition, kBonusSlideMask, 0, 0, 0, 0, kBonusSlideSeconds, 0,
                             elVec2(1, 1), elVec2(1, 1), elVec2(kBonusSlide, 0), elVec2(0, 0), elColour(1, 1, 1, 1),
                             elColour(1, 1, 1, 1));
            // Setting position by hand makes bonusOffset read 400 from this frame on.
            tweens->tweens.back().positionComputeOnly = true;
            tweens->tweens.back().position = elVec2(kBonusSlide, 0);
            bonusStep = 1;
        } else if (!tweens->isTargetAnimating(bonusStep == 1 ? kBonusSlideMask : kBonusMask)) {
            if (bonusStep == 1)
                tweens->addScale(kBonusMask, kBonusPopSeconds, kBonusPopScale, kBonusPopScale, 1.0f, 1.0f);
            ++bonusStep;
        }
        return;
    }
    if (tallyTime < 1.0f) tallyTime += frameTime;
    tick(frameTime);
    const float f = clamp01(tallyTime);
    // Example: target 1000, bonus 30 and tallyTime 0.5 show 1015, while a time left of 12 shows 6
    // and reaches 0 as the bonus completes.
    displayedValue = targetValue + f * float(timeBonus);
    if (timeBonus > 0) timeLeftShown = timeLeft * (1.0f - f);
    if (!failed) updateGoalChecks();
    // Snaps to the exact sum so the equality check ends the count on the next frame.
    if (f >= 1.0f) displayedValue = targetValue + float(timeBonus);
}

void gaResultsTally::updateGoalChecks() {
    for (int i = 0; i < 3; ++i) {
        const float g = goalTargets[i];
        // Reached goals stay latched. Lower is better: a goal of 60.0 against a result of 60.05
        // passes, since 60.1 > 60.05. Higher is better: a goal ticks as the shown count passes it.
        const bool reached = lowerIsBetter ? g + 0.1f > targetValue : g <= displayedValue;
        if (reached) goalReached[i] = true;
    }
}
