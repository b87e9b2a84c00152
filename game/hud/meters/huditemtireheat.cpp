/*
 * A tyre-heat meter: two backs and a glow cut from the driver-colour sheet, plus an arc and a
 * burst drawn as whole textures. At a fixed interval, arcStep reads the heat, recolours the arc,
 * and switches between a dim 0.2 alpha and full alpha. On reaching full heat it fires a one-time
 * burst. update blinks the glow through fade tweens, faster while heat falls, then advances the
 * tweens and the arc step. The tween targets registered in create must be cleared in destroy
 * before the visuals go.
 */
#include "game/hud/meters/huditemtireheat.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/uimanager.h"
#include "game/base/steptime.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/meters/meterreadings.h"
#include "game/ui/layoutmanager.h"

namespace {
// Both backs and the glow share one region split into two rows; the lower back and the glow take
// row 1 and the upper back takes row 0.
constexpr gaHUDSpriteRow kLowerBackSpec{"ui_cutup_bg", 932, 50, 92, 182, 2, 1, 1, 4, false, 5, 1.0f};
constexpr gaHUDSpriteRow kGlowSpec{"ui_cutup", 932, 50, 92, 182, 2, 1, 1, 4, true, 10, 1.0f};
constexpr gaHUDSpriteRow kUpperBackSpec{"ui_cutup_bg", 932, 50, 92, 182, 2, 1, 0, 4, false, 5, 1.0f};

// No frame region is set, so the sprite shows the texture whole, additive, hidden, and above the
// cut pieces.
elSSP<elVisual2d> wholeTexture(const elTextureResource& set, int32_t player) {
    elSSP<elVisual2d> v(new elVisual2d(set, elTextureResource("UI_TireHeatMeter")));
    v->anchor = 4;
    v->additive = 1;
    v->renderOrder = 15;
    gaHUDSprites::show(v.get(), false);
    if (gaView* view = gaHUDSprites::playerView(player)) view->addVisual(v.get());
    return v;
}
}  // namespace

gaHUDItemTireHeat::gaHUDItemTireHeat(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDTireHeat) {
    shownAlpha = 0.2f;
}

gaHUDItemTireHeat::~gaHUDItemTireHeat() {
    if (created) destroy();
}

void gaHUDItemTireHeat::create() {
    created = 1;
    setDriverColourTexture(sheet.sheet, "BE/HUD/");
    lowerBack = gaHUDSprites::make(sheet, kLowerBackSpec, playerIndex);
    glow = gaHUDSprites::make(sheet, kGlowSpec, playerIndex);
    upperBack = gaHUDSprites::make(sheet, kUpperBackSpec, playerIndex);
    arc = wholeTexture(sheet.sheet, playerIndex);
    burst = wholeTexture(sheet.sheet, playerIndex);
    tweens.addTarget(kGlow, glow.get());
    tweens.addTarget(kBurst, burst.get());
    // Both backs share the kBacks id, so a single fade on kBacks reaches both.
    tweens.addTarget(kBacks, lowerBack.get());
    tweens.addTarget(kBacks, upperBack.get());
    arcShape.build(arc->polygon, arc->scale);
    arcStep();
    layout();
}

void gaHUDItemTireHeat::destroy() {
    created = 0;
    // Tweens and targets are cleared first, so no tween keeps a pointer to a visual being dropped.
    tweens.stopTweens();
    tweens.targets.clear();
    for (elSSP<elVisual2d>* v : {&lowerBack, &glow, &upperBack, &arc, &burst}) gaHUDSprites::remove(*v, playerIndex);
}

void gaHUDItemTireHeat::reset() {
    tweens.stopTweens();
    setVisible(visible != 0);
    // -1 can never equal a clamped heat, so the next arcStep treats any reading as a change.
    lastHeat = -1.0f;
    applyAlpha(0.2f);
    if (burst) {
        // This undoes the burst tween's end state of scale 3 and alpha 0.
        burst->setScale(1.0f, 1.0f);
        burst->setAlpha(1.0f);
    }
    accumulator = 0.0f;
    rising = 0;
    burstLatch = 0;
    // A near-zero countdown lets the first blink start on the first update with the glow at full
    // alpha.
    blinkCountdown = 0.001f;
}

void gaHUDItemTireHeat::layout() {
    layoutPos = gaHUDSprites::layoutPoint("tireHeat");
    hiddenPos = currentPos = layoutPos;
    const elVec2 scale = hud ? hud->scale : elVec2(1, 1);
    const elVec2 origin = hud ? hud->origin : elVec2(0, 0);
    shownPos = elVec2(layoutPos.x * scale.x + origin.x, layoutPos.y * scale.y + origin.y);
    // The offset follows the whole UI screen, not the HUD's part of it.
    const elVec2 screen = getUIScreenSize(false);
    // For example, a 1280 x 720 screen gives an offset of (460.8, 504).
    offset = elVec2(0.36f * screen.x, 0.7f * screen.y);
    arcShape = gaMeterArc();
    const elVec2 at(shownPos.x + offset.x, shownPos.y + offset.y);
    for (elVisual2d* v : {lowerBack.get(), glow.get(), upperBack.get(), arc.get(), burst.get()})
        if (v) v->setPosition(at.x, at.y);
}

void gaHUDItemTireHeat::arcStep() {
    accumulator += stepTimeScaled;
    if (accumulator < kStep) return;
    // Zeroed rather than reduced by kStep, so leftover time is dropped and the body runs at most
    // once per call.
    accumulator = 0.0f;
    // The rebuilt sweep keeps the colours of the last heat until it changes.
    if (arc) {
        arcShape.build(arc->polygon, arc->scale);
        // Before any reading, the full-heat colour of 1.0 is used.
        gaMeterArc::colour(arc->polygon, lastHeat < 0.0f ? 1.0f : lastHeat);
    }
    // For example, 75 gives 0.75; NaN reads 0, and values outside 0..100 are clamped.
    const float raw = gaHUDMeterReadings::get().tyreHeat(playerIndex) / 100.0f;
    const float h = std::isnan(raw) ? 0.0f : std::clamp(raw, 0.0f, 1.0f);
    if (h == lastHeat) return;
    // Since h differs from lastHeat here, rising means strictly hotter; it picks the blink
    // interval in update.
    rising = lastHeat <= h ? 1 : 0;
    if (h <= 0.0f)
        applyAlpha(0.2f);
    else if (lastHeat <= 0.0f)
        applyAlpha(1.0f);
    // Fires once per reset: the arc is swapped for the burst, which grows from scale 1 to 3 while
    // fading, and the glow and backs fade out with it.
    if (h >= 1.0f && !burstLatch) {
        burstLatch = 1;
        gaHUDSprites::show(arc.get(), false);
        gaHUDSprites::show(burst.get(), visible != 0);
        tweens.addTween(gaVisualController::kAlpha | gaVisualController::kScale, kBurst, 1.0f, 0.0f, 0.2f, 0.3f, 0.0f, 0.0f,
                        elVec2(1, 1), elVec2(3, 3), elVec2(0, 0), elVec2(0, 0), elColour(1, 1, 1, 1), elColour(1, 1, 1, 1));
        tweens.addFade(kGlow | kBacks, 1.0f, 0.0f, 0.2f);
    }
    lastHeat = h;
    if (arc) gaMeterArc::colour(arc->polygon, h);
}

void gaHUDItemTireHeat::update() {
    // Blinking waits for running tweens to finish and stops for good once the burst has fired.
    if (tweens.tweens.empty() && lastHeat > 0.0f && !burstLatch && glow) {
        if (glow->colour.w >= 1.0f) {
            blinkCountdown -= stepTimeUnscaled;
            if (blinkCountdown <= 0.0f) {
                tweens.addFade(kGlow, 1.0f, 0.0f, 0.2f);
                // Glow stays lit 1.5 between fades while heating and 0.3 otherwise, counted in
                // unscaled time.
                blinkCountdown = rising ? 1.5f : 0.3f;
            }
        } else {
            tweens.addFade(kGlow, 0.0f, 1.0f, 0.2f);
        }
    }
    tweens.update(stepTimeUnscaled);
    arcStep();
}

void gaHUDItemTireHeat::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elVisual2d* v : {lowerBack.get(), upperBack.get(), glow.get()}) gaHUDSprites::show(v, on);
    gaHUDSprites::show(arc.get(), on);
    // The burst is only ever shown by arcStep, so every visibility change hides it.
    gaHUDSprites::show(burst.get(), false);
}

void gaHUDItemTireHeat::show(bool hide, float seconds, float delay_, bool) {
    duration = seconds;
    startTransition(hide ? 1 : 0, delay_);
    // The pieces are shown or hidden at once; the transition runs alongside.
    setVisible(!hide);
}

void gaHUDItemTireHeat::applyAlpha(float value) {
    alpha = value;
    for (elVisual2d* v : {lowerBack.get(), glow.get(), upperBack.get(), arc.get(), burst.get()})
        gaHUDSprites::setAlpha(v, value);
}
