/*
 * Drives the distance goal panel. Goals are read in feet and shown in feet or metres to match the
 * profile's units, and the description text serves as the unit label. Each update checks the
 * units, reads the distance statistic, and lights or unlights tiers in the same way as the other
 * goal panels. It rewrites the digit cells when the shown goal or the units change. Whether lower
 * is better depends on the current goal's kind, not on the event type.
 */
#include "game/hud/goals/huditemgoaldistance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/goals/goalnumber.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsources.h"

namespace {
constexpr int32_t kDragRace = 14;
}  // namespace

gaHUDItemGoalDistance::gaHUDItemGoalDistance(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItemGoal(playerIndex_, hud_, kHUDGoalDistance, "HUD_Feet") {}

gaHUDItemGoalDistance::~gaHUDItemGoalDistance() {
    if (created) gaHUDItemGoalDistance::destroy();
}

void gaHUDItemGoalDistance::create() {
    gaHUDItemGoal::create();
    // The cells draw at the plates' order, after them (as the other goal
    // panels' numbers do), so the plates lie under the number, not over it.
    for (elSSP<elVisual2d>& c : numberCells) c = makeSprite(gaGoalNumber::kNumberCell);
    layout();
}

void gaHUDItemGoalDistance::destroy() {
    gaHUDItemGoal::destroy();
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::remove(c, playerIndex);
}

void gaHUDItemGoalDistance::computeOffsets() {
    gaHUDItemGoal::computeOffsets();
    const elVec2 k = getSheetScale();
    labelOffset = elVec2(-28.0f * k.x, 25.0f * k.y);
    numberOffset = elVec2(-85.0f * k.x, 35.0f * k.y);
}

void gaHUDItemGoalDistance::placeVisuals() {
    gaHUDItemGoal::placeVisuals();
    const elVec2 k = getSheetScale();
    // Cells are spaced evenly at 365/16 sheet units less 5; with k.x = 1, cell i sits 17.8125 × i
    // to the right of the number offset.
    const float wide = 365.0f * k.x * 0.0625f - 5.0f * k.x;
    for (int32_t i = 0; i < kCells; ++i)
        if (numberCells[i])
            numberCells[i]->setPosition(shownPos.x + numberOffset.x + float(i) * wide, shownPos.y + numberOffset.y);
    if (descriptionText) descriptionText->setPosition(shownPos + labelOffset);
    gaGoalNumber::placeLabel(descriptionText.get(), numberCells, 0, kCells - 1, k.x, 5.0f);
}

void gaHUDItemGoalDistance::writeDistance(float value) {
    // A negative distance would print a '-' with no cell: the panel shows 0 or more.
    if (!std::isfinite(value) || value < 0.0f) value = 0.0f;
    char text[16];
    // The digits come from the decimal text of the whole part, capped at 2e9 so the cast stays in
    // int range. For example, 1320.7 prints "1320": cells 0 to 3 get frames 1, 3, 2 and 0, and
    // cells 4 and 5 are hidden.
    std::snprintf(text, sizeof text, "%d", int32_t(std::fmin(value, 2.0e9f)));
    const int32_t len = int32_t(std::strlen(text));
    for (int32_t i = 0; i < kCells; ++i) {
        elVisual2d* cell = numberCells[i].get();
        if (!cell) continue;
        if (i < len) {
            gaHUDSprites::setFrame(cell, text[i] - '0');
            gaHUDSprites::show(cell, visible != 0);
        } else {
            gaHUDSprites::show(cell, false);
        }
    }
    gaGoalNumber::placeLabel(descriptionText.get(), numberCells, 0, kCells - 1, getSheetScale().x, 5.0f);
}

void gaHUDItemGoalDistance::update() {
    const gaHUDSources& src = gaHUDSources::get();
    bool unitsChanged = false;
    const uint8_t u = src.imperial() ? 1 : 0;
    // imperial starts at 1 to match the "HUD_Feet" key given to the constructor. A change swaps
    // the key and forces a rewrite below, even when the goal is unchanged.
    if (u != imperial) {
        imperial = u;
        setDescriptionKey(u ? "HUD_Feet" : "HUD_Meters");
        unitsChanged = true;
    }
    const int32_t t = std::min(tier, 2);
    const float g = goalValue(t);
    gaHUDStats stats;
    // Kept as is: the statistics asked for are those of player id 0.
    float v = src.stats(0, stats) ? stats.distance : 0.0f;
    if (!std::isfinite(v)) v = 0.0f;
    // The comparison follows the current goal's kind, so kDragRace goals count a smaller distance
    // as better.
    const bool lower = goalKind(t) == kDragRace;
    const auto meets = [&](float goal) { return lower ? v <= goal : v >= goal; };
    // The fall-back test uses the whole part of lastReached: with lastReached 100.6 and v 100.3, v
    // is compared with 100, so no tier is lost.
    const float last = std::trunc(lastReached);
    if (meets(g) && tierReached[t] == 0) {
        lastReached = g;
        reachTier(t);
        ++tier;
    } else if (lower ? v > last : v < last) {
        for (int32_t i = 2; i >= 0; --i) {
            if (meets(goalValue(i))) break;
            loseTier(i);
            tier = i;
            lastReached = i > 0 ? goalValue(i - 1) : 0.0f;
        }
    }
    // shownGoal stays in feet and is converted only when the digits are written, so a 1000-foot
    // goal writes 304 in metres.
    if (g != shownGoal || unitsChanged) {
        shownGoal = g;
        writeDistance(converted(g));
    }
}

void gaHUDItemGoalDistance::setVisible(bool on) {
    gaHUDItemGoal::setVisible(on);
    visible = on ? 1 : 0;
    // Writes the current tier's goal read afresh, rather than shownGoal.
    writeDistance(converted(goalValue(std::min(tier, 2))));
}

void gaHUDItemGoalDistance::applyAlpha(float value) {
    gaHUDItemGoal::applyAlpha(value);
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::setAlpha(c.get(), value);
}

void gaHUDItemGoalDistance::reset() {
    for (uint8_t& r : tierReached) r = 0;
    setVisible(visible != 0);
    tier = 0;
    shownGoal = 0.0f;
    lastReached = 0.0f;
}
