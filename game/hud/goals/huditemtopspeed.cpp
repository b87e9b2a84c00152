/*
 * Shows the speed events' next goal speed as three digit sprites and lights a tier each time the
 * player's speed reaches that tier's goal. Each frame, update reads a whole-mph speed from
 * gaHUDSources, keeps the peak, and when the peak reaches the current tier's goal it reports the
 * tier and moves on to the next one. Goals stay in mph: inUnits converts them only for display,
 * and a change of the profile's units rewrites the description key and the digits. The cells are
 * shown or hidden only inside writeDigits, which reads the visible flag, so digits and visibility
 * change together.
 */
#include "game/hud/goals/huditemtopspeed.h"

#include <algorithm>
#include <cmath>

#include "game/hud/hudids.h"
#include "game/hud/hudsources.h"

namespace {
constexpr gaHUDSpriteRow kDigit{"ui_cutup", 0, 875, 345, 28, 1, 16, -1, 3, true, 100, 1.0f};
// Chained with the next constant, mph to kph is 0.44704 * 3.6 = 1.609344.
constexpr float kMphToMetresPerSecond = 0.44704f;
constexpr float kMetresPerSecondToKph = 3.6f;
constexpr float kMetresPerSecondToMph = 2.2369363f;
// These are the only event types speedValue reads a speed for; every other type gives 0 for both
// outputs.
constexpr int32_t kSpeedRecord = 0;
constexpr int32_t kSpeedCheck = 11;

// Whole part of a speed; non-finite and negative speeds read 0.
int32_t whole(float v) {
    if (!std::isfinite(v) || v <= 0.0f) return 0;
    // The clamp keeps the cast inside int32 range, since int32 tops out near 2.147e9.
    return int32_t(std::fmin(v, 2.0e9f));
}
}  // namespace

gaHUDItemTopSpeed::gaHUDItemTopSpeed(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItemGoal(playerIndex_, hud_, kHUDTopSpeed, "HUD_TopSpeed") {
    // The unit flag is read at construction so the description key matches the profile before the
    // first update runs.
    imperial = gaHUDSources::get().imperial() ? 1 : 0;
    descriptionKey = imperial ? "MPHUpper" : "KPHUpper";
}

gaHUDItemTopSpeed::~gaHUDItemTopSpeed() {
    if (created) gaHUDItemTopSpeed::destroy();
}

int32_t gaHUDItemTopSpeed::inUnits(float mph) const {
    // For example, a goal of 100 mph shows as 160 on a metric profile: 100 * 1.609344 = 160.93,
    // truncated.
    return imperial ? whole(mph) : whole(mph * kMphToMetresPerSecond * kMetresPerSecondToKph);
}

void gaHUDItemTopSpeed::create() {
    gaHUDItemGoal::create();
    for (elSSP<elVisual2d>& c : numberCells) c = makeSprite(kDigit);
    layout();
}

void gaHUDItemTopSpeed::destroy() {
    gaHUDItemGoal::destroy();
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::remove(c, playerIndex);
}

void gaHUDItemTopSpeed::computeOffsets() {
    gaHUDItemGoal::computeOffsets();
    const elVec2 k = getSheetScale();
    descriptionOffset = elVec2(-25.0f * k.x, 17.0f * k.y);
    // Both offsets scale with the sheet. At a scale of (2, 2) the digits sit at (-170, 60) from
    // the shown position.
    numberOffset = elVec2(-85.0f * k.x, 30.0f * k.y);
}

void gaHUDItemTopSpeed::placeVisuals() {
    gaHUDItemGoal::placeVisuals();
    const elVec2 k = getSheetScale();
    // This is the step between cells. At a sheet scale of 1 it is 345 / 16 - 3 = 18.5625.
    const float a = 345.0f * k.x * 0.0625f - 3.0f * k.x;
    for (int32_t i = 0; i < kCells; ++i)
        if (numberCells[i])
            numberCells[i]->setPosition(shownPos.x + numberOffset.x + float(i) * a, shownPos.y + numberOffset.y);
}

// Draws n as three digits, for example 88 as 0, 8, 8. A value above 999 shows 9, 9, 9. Nothing is
// drawn when the first cell does not exist.
void gaHUDItemTopSpeed::writeDigits(uint32_t n) {
    if (!numberCells[0]) return;
    int32_t digits[3] = {9, 9, 9};
    if (n <= 999) {
        digits[0] = int32_t(n / 100);
        digits[1] = int32_t((n % 100) / 10);
        digits[2] = int32_t(n % 10);
    }
    for (int32_t i = kCells - 1; i >= 0; --i) {
        // The shown state is set on every write, so any redraw also applies the current visible
        // flag.
        gaHUDSprites::show(numberCells[i].get(), visible != 0);
        gaHUDSprites::setFrame(numberCells[i].get(), digits[i]);
    }
}

// In a speed check, the stats total is treated as mph. In the other speed event, the live speed is
// in metres per second: 30 m/s gives 67 mph, or 108 on a metric profile.
void gaHUDItemTopSpeed::speedValue(int32_t& mph, int32_t& shown) const {
    const gaHUDSources& src = gaHUDSources::get();
    const int32_t type = src.eventType();
    mph = 0;
    shown = 0;
    if (type == kSpeedCheck) {
        gaHUDStats stats;
        // When the stats cannot be read, the speed counts as 0, so no tier is reached that frame.
        const float s = src.stats(src.localPlayerId(playerIndex), stats) ? stats.speedCheckTotal : 0.0f;
        mph = whole(s);
        shown = imperial ? mph : whole(s * kMphToMetresPerSecond * kMetresPerSecondToKph);
    } else if (type == kSpeedRecord) {
        const float v = src.localPlayerSpeed(playerIndex);
        mph = whole(v * kMetresPerSecondToMph);
        shown = imperial ? mph : whole(v * kMetresPerSecondToKph);
    }
}

void gaHUDItemTopSpeed::update() {
    // Units are checked before the goal logic so that both branches below can redraw in the new
    // units.
    const uint8_t u = gaHUDSources::get().imperial() ? 1 : 0;
    bool unitsChanged = false;
    if (u != imperial) {
        imperial = u;
        setDescriptionKey(u ? "MPHUpper" : "KPHUpper");
        unitsChanged = true;
    }
    int32_t d = 0, c = 0;
    speedValue(d, c);
    // topSpeedSeen holds the peak in mph and keeps rising even after every tier is reached.
    if (topSpeedSeen < d) topSpeedSeen = d;
    // Tiers run from 0 to 2. Past tier 2 there is no further goal to test.
    if (tier > 2) {
        // Every tier is reached; the last goal stays, rewritten in new units.
        if (unitsChanged) writeDigits(uint32_t(inUnits(float(shownGoal))));
        return;
    }
    const float f = goalValue(tier);
    // For example, a goal of 60.7 mph gives g = 60, and the tier is reached once the whole-mph
    // speed is 60 or more.
    const int32_t g = whole(f);
    // Kept as is: tiers are never lost, and the number moves on to the next
    // tier's goal one frame after a tier is reached.
    if (d >= g) {
        reachTier(tier);
        ++tier;
    }
    const int32_t h = inUnits(f);
    // g and shownGoal are both whole mph, so the digits are redrawn only when the goal changes or
    // the units change, not every frame.
    if (g != shownGoal || unitsChanged) {
        shownGoal = g;
        writeDigits(uint32_t(h));
    }
}

void gaHUDItemTopSpeed::setVisible(bool on) {
    gaHUDItemGoal::setVisible(on);
    // visible has to be set before writeDigits, because writeDigits reads it to show or hide the
    // cells.
    visible = on ? 1 : 0;
    writeDigits(uint32_t(inUnits(float(shownGoal))));
}

void gaHUDItemTopSpeed::applyAlpha(float value) {
    gaHUDItemGoal::applyAlpha(value);
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::setAlpha(c.get(), value);
}

void gaHUDItemTopSpeed::reset() {
    topSpeedSeen = 0;
    tier = 0;
    shownGoal = 0;
    for (uint8_t& r : tierReached) r = 0;
    // After reset, shownGoal is 0 and the cells show 000. The next update sees the tier 0 goal
    // differ from 0 and writes it.
    setVisible(visible != 0);
}
