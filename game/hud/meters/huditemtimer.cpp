#include "game/hud/meters/huditemtimer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/rounding.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/uimanager.h"
#include "game/base/gameview.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsprites.h"
#include "game/hud/meters/meterreadings.h"

namespace {
const elVec2 kNormal[2] = {{0.0f, 0.683594f}, {0.4375f, 0.714844f}};
const elVec2 kWarning[2] = {{0.0f, 0.71582f}, {0.4375f, 0.745117f}};
// Right to left: each digit's step left of the one before.
constexpr float kSteps[6] = {0, 10, 13, 13, 10, 13};
}  // namespace

gaHUDItemTimer::gaHUDItemTimer(gaHUD* hud_, int32_t playerIndex_) : gaHUDItem(playerIndex_, hud_, kHUDTimer) {
    // Kept as is: placed once from the screen size; split screen and later
    // screen changes do not move the timer.
    const elVec2 screen = getUIScreenSize(false);
    float x = screen.x * 0.5f;
    for (int32_t i = 0; i < 6; ++i) {
        x -= kSteps[i];
        position[i] = elVec2(x, screen.y * 0.1f);
    }
    shownPos = hud_ ? hud_->origin : elVec2(0, 0);
    shownAlpha = 1.0f;
    hiddenAlpha = 0.0f;
    alpha = 0.0f;
}

gaHUDItemTimer::~gaHUDItemTimer() {
    if (created) destroy();
}

void gaHUDItemTimer::setStrip(elVisual2d& v, bool warning) {
    const elVec2* strip = warning ? kWarning : kNormal;
    v.setFrameRegion(strip[0], strip[1]);
    v.setFrameGrid(1, 16);
    v.setFrame(v.frame < 0 ? 0 : v.frame, true);
}

void gaHUDItemTimer::create() {
    created = 1;
    gaView* view = gaHUDSprites::playerView(playerIndex);
    for (int32_t i = 0; i < 6; ++i) {
        elSSP<elVisual2d> v(new elVisual2d(elTextureResource("be/hud_drift"), elTextureResource("hudsheet")));
        v->anchor = 4;
        v->setPosition(position[i].x, position[i].y);
        v->renderOrder = 12;
        v->setScale(0.6f, 0.6f);
        setStrip(*v, false);
        v->setFrame(i == 1 ? kPoint : i == 4 ? kColon : 0, true);
        gaHUDSprites::show(v.get(), false);
        if (view) view->addVisual(v.get());
        digit[i] = v;
    }
}

void gaHUDItemTimer::destroy() {
    created = 0;
    for (elSSP<elVisual2d>& d : digit) gaHUDSprites::remove(d, playerIndex);
}

void gaHUDItemTimer::reset() {
    // Kept as is: the reset zeroes the race's secondary clock.
    gaHUDMeterReadings::get().clearSecondaryClock();
    for (elSSP<elVisual2d>& d : digit) {
        if (!d) continue;
        d->setColour(1, 1, 1, 1);
        setStrip(*d, false);
    }
    warningPending = 1;
}

void gaHUDItemTimer::frames(float seconds, int32_t out[6], bool& warning) {
    float t = std::isnan(seconds) ? 0.0f : seconds;
    warning = t <= 10.0f;
    if (t <= 0.0f) t = 0.0f;
    // A clock past the int range reads its top.
    const int64_t s = t >= 2147483520.0f ? INT32_MAX : static_cast<int64_t>(t);
    // An infinite clock leaves no fraction: its tenths read 0.
    const int32_t tenths = std::isfinite(t) ? std::clamp(truncToInt((t - float(s)) * 10.0f), 0, 9) : 0;
    out[0] = tenths;
    out[1] = kPoint;
    out[2] = static_cast<int32_t>((s % 60) % 10);
    out[3] = static_cast<int32_t>((s % 60) / 10);
    out[4] = kColon;
    // From 600 s the minutes take frames 10 and up; past 15 the strip ends.
    out[5] = static_cast<int32_t>(std::min<int64_t>(s / 60, 15));
}

void gaHUDItemTimer::update() {
    int32_t f[6];
    bool warning = false;
    frames(gaHUDMeterReadings::get().raceClock(), f, warning);
    const bool switchStrip = warning && warningPending;
    for (int32_t i = 0; i < 6; ++i) {
        if (!digit[i]) continue;
        if (switchStrip) setStrip(*digit[i], true);
        gaHUDSprites::setFrame(digit[i].get(), f[i]);
    }
    if (switchStrip) warningPending = 0;
}

void gaHUDItemTimer::setVisible(bool on) {
    visible = on ? 1 : 0;
    for (elSSP<elVisual2d>& d : digit) gaHUDSprites::show(d.get(), on);
}

void gaHUDItemTimer::show(bool hide, float seconds, float delay_, bool) {
    duration = seconds;
    startTransition(hide ? 1 : 0, delay_);
}
