/*
 * Drives the wheelie meter. setBalance stores the pitch, and each update clamps it to 0..90 and
 * moves the marker, with the round meter following it. The score is sampled only once a kStep of
 * scaled time has passed: the sweep is rebuilt and recoloured to score / goal, and the whole item
 * dims to 0.2 alpha while that fraction is 0. lastFraction holds the last sampled fraction, or -1
 * before the first sample.
 */
#include "game/hud/meters/huditemwheeliebalance.h"

#include <algorithm>
#include <cmath>

#include "game/base/steptime.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/meters/meterreadings.h"
#include "game/ui/layoutmanager.h"

namespace {
constexpr gaHUDSpriteRow kBarBack{"ui_cutup_bg", 954, 345, 20, 268, 1, 1, 0, 4, false, 5, 1.0f};
constexpr gaHUDSpriteRow kBar{"ui_cutup", 706, 134, 8, 256, 1, 1, 0, 4, true, 10, 1.0f};
constexpr gaHUDSpriteRow kMarker{"ui_cutup_bg", 881, 335, 72, 60, 1, 1, 0, 3, false, 10, 1.0f};
}  // namespace

gaHUDItemWheelieBalance::gaHUDItemWheelieBalance(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItem(playerIndex_, hud_, kHUDWheelieBalance) {}

gaHUDItemWheelieBalance::~gaHUDItemWheelieBalance() {
    if (created) destroy();
}

float gaHUDItemWheelieBalance::fraction(float score, float goal) {
    if (std::isnan(score) || std::isnan(goal)) return 0.0f;
    // For example, 30 of 60 gives 0.5, 90 of 60 gives 1, and 5 against a goal of 0 gives 1.
    if (goal <= 0.0f) return score > 0.0f ? 1.0f : 0.0f;
    return std::clamp(score / goal, 0.0f, 1.0f);
}

void gaHUDItemWheelieBalance::create() {
    created = 1;
    setDriverColourTexture(sheet.sheet, "BE/HUD/");
    barBack = gaHUDSprites::make(sheet, kBarBack, playerIndex);
    bar = gaHUDSprites::make(sheet, kBar, playerIndex);
    marker = gaHUDSprites::make(sheet, kMarker, playerIndex);
    // Made directly so its polygon can take the arc strip built below.
    meter = elSSP<elVisual2d>(new elVisual2d(sheet.sheet, elTextureResource("UI_WheelieMeter")));
    meter->anchor = 3;
    meter->additive = 1;
    meter->renderOrder = 15;
    meter->setScale(0.5f, 0.5f);
    gaHUDSprites::show(meter.get(), false);
    if (gaView* view = gaHUDSprites::playerView(playerIndex)) view->addVisual(meter.get());
    // Only the bar back, bar and marker are tween targets; the meter is not.
    for (elVisual2d* v : {barBack.get(), bar.get(), marker.get()}) tweens.addTarget(1, v);
    arcShape.build(meter->polygon, meter->scale);
    // A full accumulator makes this first update sample the score at once.
    accumulator = kStep;
    update();
    // layout then puts the marker back at shownPos; the next update offsets it again.
    layout();
}

void gaHUDItemWheelieBalance::destroy() {
    created = 0;
    tweens.stopTweens();
    tweens.targets.clear();
    for (elSSP<elVisual2d>* v : {&barBack, &bar, &marker, &meter}) gaHUDSprites::remove(*v, playerIndex);
}

void gaHUDItemWheelieBalance::reset() {
    tweens.stopTweens();
    setVisible(visible != 0);
    // -1 makes the next sample count as a change, and accumulator 0 makes it wait a full kStep.
    // balance 0 gives the marker an offset of -126 on the next update.
    lastFraction = -1.0f;
    applyAlpha(shownAlpha);
    accumulator = 0.0f;
    balance = 0.0f;
}

void gaHUDItemWheelieBalance::layout() {
    layoutPos = gaHUDSprites::layoutPoint("wheelieBalance");
    hiddenPos = currentPos = layoutPos;
    const elVec2 scale = hud ? hud->scale : elVec2(1, 1);
    const elVec2 origin = hud ? hud->origin : elVec2(0, 0);
    shownPos = elVec2(layoutPos.x * scale.x + origin.x, layoutPos.y * scale.y + origin.y);
    for (elVisual2d* v : {barBack.get(), marker.get(), meter.get()})
        if (v) v->setPosition(shownPos.x, shownPos.y);
    if (bar) bar->setPosition(shownPos.x + barOffset.x, shownPos.y + barOffset.y);
}

void gaHUDItemWheelieBalance::update() {
    accumulator += stepTimeScaled;
    if (accumulator >= kStep) {
        // Set to 0 rather than reduced by kStep, so time past the step is dropped.
        accumulator = 0.0f;
        // The rebuilt sweep keeps the colours of the last score until it changes.
        if (meter) {
            meter->polygon.resize(2 * gaMeterArc::kPairs);
            arcShape.build(meter->polygon, meter->scale);
            // Before the first sample (lastFraction -1) the sweep is coloured as full.
            gaMeterArc::colour(meter->polygon, lastFraction < 0.0f ? 1.0f : lastFraction);
        }
        // Kept as is: the score is always player 0's, whichever HUD holds the meter.
        gaHUDMeterReadings& readings = gaHUDMeterReadings::get();
        const float f = fraction(readings.wheelieScore(), readings.wheelieGoal());
        if (f != lastFraction) {
            // A fraction of 0 dims the item to 0.2. A rise from 0, or from the initial -1,
            // restores 1; for example, a first sample of 0.4 sets alpha 1.
            if (f <= 0.0f)
                applyAlpha(0.2f);
            else if (lastFraction <= 0.0f)
                applyAlpha(1.0f);
            lastFraction = f;
            if (meter) gaMeterArc::colour(meter->polygon, f);
        }
    }
    // The clamp is written back. The offset is 2.8 per degree from 45: 45 gives 0, 90 gives 126
    // and 0 gives -126.
    balance = std::clamp(balance, 0.0f, 90.0f);
    markerOffset = (balance - 45.0f) * 2.8f;
    if (marker) {
        marker->setPosition(marker->position.x, shownPos.y + markerOffset);
        // The meter keeps a fixed (46, 4) offset from the marker.
        if (meter) meter->setPosition(marker->position.x + 46.0f, marker->position.y + 4.0f);
    }
}

void gaHUDItemWheelieBalance::setBalance(float degrees) { balance = std::isnan(degrees) ? 0.0f : degrees; }

void gaHUDItemWheelieBalance::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elVisual2d* v : {barBack.get(), bar.get(), marker.get(), meter.get()}) gaHUDSprites::show(v, on);
}

void gaHUDItemWheelieBalance::show(bool hide, float seconds, float delay_, bool) {
    duration = seconds;
    startTransition(hide ? 1 : 0, delay_);
    setVisible(!hide);
}

void gaHUDItemWheelieBalance::applyAlpha(float value) {
    alpha = value;
    // The bar back runs at 40 % of the alpha: 1 gives 0.4, and the dim 0.2 gives 0.08.
    gaHUDSprites::setAlpha(barBack.get(), 0.4f * value);
    for (elVisual2d* v : {bar.get(), marker.get(), meter.get()}) gaHUDSprites::setAlpha(v, value);
}
