/*
 * Drives the count-or-place goal panel. Each update reads the current tier's goal and the player's
 * value, and lights the tier when the goal is met. It unlights tiers when the value falls back
 * past the last reached goal, and rewrites the two-cell number when the shown goal changes. Place
 * events compare with lower-is-better and turn the label into an ordinal suffix.
 */
#include "game/hud/goals/huditemgoalcounter.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/hud/goals/goalnumber.h"
#include "game/hud/hudids.h"
#include "game/hud/hudsources.h"

namespace {

// Types 9 and 10 take the player's 1-based place as the value, and there lower is better.
bool placesEvent(int32_t type) { return type == 9 || type == 10; }

// float(INT32_MAX) rounds up to 2^31, which an int cannot hold; 2147483520 is the largest float
// below 2^31, so the cast stays defined.
int32_t truncated(float v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(v, float(INT32_MIN), 2147483520.0f));
}
}  // namespace

gaHUDItemGoalCounter::gaHUDItemGoalCounter(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItemGoal(playerIndex_, hud_, kHUDGoalCounter, nullptr) {}

gaHUDItemGoalCounter::~gaHUDItemGoalCounter() {
    if (created) gaHUDItemGoalCounter::destroy();
}

int32_t gaHUDItemGoalCounter::goalInt(int32_t t) const { return truncated(goalValue(t)); }

void gaHUDItemGoalCounter::create() {
    gaHUDItemGoal::create();
    for (elSSP<elVisual2d>& c : numberCells) c = makeSprite(gaGoalNumber::kNumberCell);
    for (elSSP<elVisual2d>& c : numberBacks) c = makeSprite(gaGoalNumber::kBackCell);
    layout();
}

void gaHUDItemGoalCounter::destroy() {
    gaHUDItemGoal::destroy();
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::remove(c, playerIndex);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::remove(c, playerIndex);
}

void gaHUDItemGoalCounter::createTexts() {
    gaHUDItemGoal::createTexts();
    const int32_t type = gaHUDSources::get().eventType();
    // Only place events and type 12 get a label; otherwise label stays null, and every later use
    // of it is guarded.
    const char* key = placesEvent(type) ? "HUD_Rank" : type == 12 ? "HUD_Dpads" : nullptr;
    if (key) label = gaHUDSprites::makeText(key, shownPos + labelOffset, 4, 500, driverTint(), playerIndex);
}

void gaHUDItemGoalCounter::destroyTexts() {
    gaHUDItemGoal::destroyTexts();
    gaHUDSprites::removeText(label, playerIndex);
}

void gaHUDItemGoalCounter::computeOffsets() {
    gaHUDItemGoal::computeOffsets();
    const elVec2 k = getSheetScale();
    labelOffset = elVec2(-28.0f * k.x, 25.0f * k.y);
    numberOffset = elVec2(-85.0f * k.x, 35.0f * k.y);
}

void gaHUDItemGoalCounter::writeNumber(int32_t value) {
    const elVec2 k = getSheetScale();
    // The cell step is 365/16 sheet units less 5, so with k.x = 1 the cells are 17.8125 apart.
    const float wide = 365.0f * k.x * 0.0625f - 5.0f * k.x;
    gaGoalNumber::writeGrouped(numberCells, numberBacks, kCells, value, shownPos + numberOffset, wide, 12.0f * k.x,
                               visible != 0);
    // The ordinal suffix of a place: 11, 12, 21 and 22 also read "th".
    if (label && placesEvent(gaHUDSources::get().eventType())) {
        const char* key = shownGoal == 1 ? "RankSt" : shownGoal == 2 ? "RankNd" : shownGoal == 3 ? "RankRd" : "RankTh";
        label->setTextKey(key);
    }
    gaGoalNumber::placeLabel(label.get(), numberCells, 0, kCells - 1, k.x, 1.0f);
}

void gaHUDItemGoalCounter::placeVisuals() {
    gaHUDItemGoal::placeVisuals();
    writeNumber(shownGoal);
    if (label) label->setPosition(shownPos + labelOffset);
    gaGoalNumber::placeLabel(label.get(), numberCells, 0, kCells - 1, getSheetScale().x, 1.0f);
}

// Place events return the zero-based rank plus one. Types 12 and 26 return the local player's
// message count, or 0 if the stats cannot be read. Any other type returns 0.
int32_t gaHUDItemGoalCounter::playerValue(bool& lowerIsBetter) const {
    const gaHUDSources& src = gaHUDSources::get();
    const int32_t type = src.eventType();
    lowerIsBetter = placesEvent(type);
    if (lowerIsBetter) return src.localPlayerRank(playerIndex) + 1;
    if (type == 12 || type == 26) {
        gaHUDStats stats;
        return src.stats(src.localPlayerId(playerIndex), stats) ? stats.messageCount : 0;
    }
    return 0;
}

// Take goals 10, 20, 30 with higher better: v = 12 reaches tier 0, sets lastReached to 10 and
// moves tier to 1. If v then falls to 8, the loop walks down from tier 2 and drops each tier whose
// goal 8 misses. It ends with tier 0 and lastReached 0. Once all three tiers are reached, tier is
// 3, t stays 2, and tierReached[2] blocks a second reach.
void gaHUDItemGoalCounter::update() {
    const int32_t t = std::min(tier, 2);
    const int32_t g = goalInt(t);
    bool lower = false;
    const int32_t v = playerValue(lower);
    const auto meets = [&](int32_t goal) { return lower ? v <= goal : v >= goal; };
    if (meets(g) && tierReached[t] == 0) {
        lastReached = g;
        reachTier(t);
        ++tier;
    } else if (lower ? v > lastReached : v < lastReached) {
        for (int32_t i = 2; i >= 0; --i) {
            if (meets(goalInt(i))) break;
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

// The number is rewritten after visible is set, because writeGrouped takes that flag to decide
// whether the cells show.
void gaHUDItemGoalCounter::setVisible(bool on) {
    gaHUDItemGoal::setVisible(on);
    visible = on ? 1 : 0;
    writeNumber(shownGoal);
    if (label) label->setVisible(on);
}

void gaHUDItemGoalCounter::applyAlpha(float value) {
    gaHUDItemGoal::applyAlpha(value);
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::setAlpha(c.get(), value);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::setAlpha(c.get(), value);
    if (label) label->setAlpha(value);
}

// setVisible runs before the counters are cleared, so it writes the goal that was last shown; the
// next update starts again from tier 0.
void gaHUDItemGoalCounter::reset() {
    for (uint8_t& r : tierReached) r = 0;
    setVisible(visible != 0);
    tier = 0;
    shownGoal = 0;
    lastReached = 0;
}
