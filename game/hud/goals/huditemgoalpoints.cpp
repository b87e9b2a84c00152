/*
 * Drives the points goal panel. The current tier's goal is compared with player id 0's points
 * total: tiers light when the total reaches the goal and unlight when it falls below the last
 * reached goal. Up to ten grouped cells show the goal. The label's glyphs draw additively, and
 * onNumber and afterDestroy are hooks that subclasses can override.
 */
#include "game/hud/goals/huditemgoalpoints.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/math/rounding.h"
#include "game/hud/goals/goalnumber.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsources.h"


gaHUDItemGoalPoints::gaHUDItemGoalPoints(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItemGoal(playerIndex_, hud_, kHUDGoalPoints, nullptr) {}

gaHUDItemGoalPoints::~gaHUDItemGoalPoints() {
    if (created) gaHUDItemGoalPoints::destroy();
}

int32_t gaHUDItemGoalPoints::goalInt(int32_t t) const {
    const float v = goalValue(t);
    // A goal read from the event's data: NaN gives 0, beyond the int range its ends.
    return truncToInt(v);
}

int32_t gaHUDItemGoalPoints::pointsTotal() const {
    gaHUDStats stats;
    // Kept as is: the statistics asked for are those of player id 0.
    return gaHUDSources::get().stats(0, stats) ? stats.pointsTotal : 0;
}

// layout runs after every cell exists, so placeVisuals can position and write all of them.
void gaHUDItemGoalPoints::create() {
    gaHUDItemGoal::create();
    for (elSSP<elVisual2d>& c : numberCells) c = makeSprite(gaGoalNumber::kNumberCell);
    for (elSSP<elVisual2d>& c : numberBacks) c = makeSprite(gaGoalNumber::kBackCell);
    layout();
}

void gaHUDItemGoalPoints::destroy() {
    gaHUDItemGoal::destroy();
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::remove(c, playerIndex);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::remove(c, playerIndex);
    // The afterDestroy hook runs only after every sprite and text has been released.
    afterDestroy();
}

void gaHUDItemGoalPoints::createTexts() {
    gaHUDItemGoal::createTexts();
    label = gaHUDSprites::makeText("HUD_Points", shownPos + labelOffset, 4, 500, driverTint(), playerIndex);
    // The label's glyph group is marked additive; if the group is missing, the label stays as
    // made.
    if (label)
        if (elSSP<elVisual2d> glyphs = label->getVisualGroup()) glyphs->additive = 1;
}

void gaHUDItemGoalPoints::destroyTexts() {
    gaHUDItemGoal::destroyTexts();
    gaHUDSprites::removeText(label, playerIndex);
}

void gaHUDItemGoalPoints::computeOffsets() {
    gaHUDItemGoal::computeOffsets();
    const elVec2 k = getSheetScale();
    labelOffset = elVec2(-28.0f * k.x, 25.0f * k.y);
    numberOffset = elVec2(-85.0f * k.x, 35.0f * k.y);
}

void gaHUDItemGoalPoints::writeNumber(int32_t value) {
    const elVec2 k = getSheetScale();
    // Uses the same cell step as the other goal numbers, 365/16 less 5 sheet units, or 17.8125 at
    // k.x = 1.
    const float wide = 365.0f * k.x * 0.0625f - 5.0f * k.x;
    gaGoalNumber::writeGrouped(numberCells, numberBacks, kCells, value, shownPos + numberOffset, wide, 12.0f * k.x,
                               visible != 0);
    gaGoalNumber::placeLabel(label.get(), numberCells, 0, kCells - 1, k.x, 5.0f);
}

void gaHUDItemGoalPoints::placeVisuals() {
    gaHUDItemGoal::placeVisuals();
    // onNumber gets the shown goal here and in setVisible, but the points total through
    // refreshPoints.
    writeNumber(shownGoal);
    onNumber(shownGoal);
    if (label) label->setPosition(shownPos + labelOffset);
    gaGoalNumber::placeLabel(label.get(), numberCells, 0, kCells - 1, getSheetScale().x, 5.0f);
}

void gaHUDItemGoalPoints::refreshPoints() { onNumber(pointsTotal()); }

// Integer form of the shared tier ladder, always higher-is-better. With goals 1000, 5000 and 9000,
// a total of 6000 reaches tiers 0 and 1 and leaves lastReached at 5000. If the total then drops to
// 900, tiers 2, 1 and 0 are lost in turn, leaving tier 0 and lastReached 0.
void gaHUDItemGoalPoints::update() {
    const int32_t t = std::min(tier, 2);
    const int32_t g = goalInt(t);
    const int32_t v = pointsTotal();
    if (v >= g && tierReached[t] == 0) {
        lastReached = g;
        reachTier(t);
        ++tier;
    } else if (v < lastReached) {
        for (int32_t i = 2; i >= 0; --i) {
            if (v >= goalInt(i)) break;
            loseTier(i);
            tier = i;
            lastReached = i > 0 ? goalInt(i - 1) : 0;
        }
    }
    if (g != shownGoal) {
        shownGoal = g;
        writeNumber(g);
    }
}

void gaHUDItemGoalPoints::setVisible(bool on) {
    gaHUDItemGoal::setVisible(on);
    visible = on ? 1 : 0;
    writeNumber(shownGoal);
    onNumber(shownGoal);
    if (label) label->setVisible(on);
}

void gaHUDItemGoalPoints::applyAlpha(float value) {
    gaHUDItemGoal::applyAlpha(value);
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::setAlpha(c.get(), value);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::setAlpha(c.get(), value);
    if (label) label->setAlpha(value);
}

// Clears the marks and reapplies visibility before zeroing the ladder, so the next update starts
// again at tier 0.
void gaHUDItemGoalPoints::reset() {
    for (uint8_t& r : tierReached) r = 0;
    setVisible(visible != 0);
    tier = 0;
    shownGoal = 0;
    lastReached = 0;
}
