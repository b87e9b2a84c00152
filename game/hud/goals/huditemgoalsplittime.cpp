/*
 * Drives the split-time goal panel. Each update takes the value from the race clock, or for type
 * 19 from the local player's time to finish, and compares it with the tier goals. It also passes
 * the value to the signed-time readout, with a sign showing whether tier 0 is met. In
 * lower-is-better types an overrun drops tiers on every frame and can switch the shown goal to a
 * held goal or to kNoGoal. The goal is drawn in digit cells, with cells 2 and 5 narrower than the
 * rest.
 */
#include "game/hud/goals/huditemgoalsplittime.h"

#include <algorithm>
#include <cmath>

#include "game/hud/goals/goalnumber.h"
#include "game/hud/hud.h"
#include "game/hud/hudids.h"
#include "game/hud/huditemgeneric.h"
#include "game/hud/hudsources.h"

namespace {
const elColour kLabelColour(1.0f, 0.78f, 0.39f, 1.0f);
constexpr int32_t kBurnout = 13;
constexpr float kNoGoal = 99999.0f;

// Types whose value is the race clock; type 19 reads a statistic instead, and any other type
// leaves value as it was.
bool timedByRaceClock(int32_t type) {
    switch (type) {
    case 3: case 16: case 17: case 23: case 25: case 27: case 28: case 29: case 30: case 31: return true;
    default: return false;
    }
}

// Lower-is-better types in which losing a tier shows the goal of the tier below.
bool showsNextHeld(int32_t type) { return type == 16 || type == 17 || type == 29 || type == 30 || type == 31; }
}  // namespace

// Types in which a smaller time is better; update uses this to pick the comparison and the
// fall-back path.
bool gaHUDItemGoalSplitTime::lowerIsBetter(int32_t type) {
    switch (type) {
    case 3: case 13: case 16: case 17: case 19: case 23: case 29: case 30: case 31: return true;
    default: return false;
    }
}

gaHUDItemGoalSplitTime::gaHUDItemGoalSplitTime(gaHUD* hud_, int32_t playerIndex_)
    : gaHUDItemGoal(playerIndex_, hud_, kHUDGoalSplitTime, nullptr) {}

gaHUDItemGoalSplitTime::~gaHUDItemGoalSplitTime() {
    if (created) gaHUDItemGoalSplitTime::destroy();
}

void gaHUDItemGoalSplitTime::create() {
    gaHUDItemGoal::create();
    for (elSSP<elVisual2d>& c : numberCells) c = makeSprite(gaGoalNumber::kNumberCell);
    for (elSSP<elVisual2d>& c : numberBacks) c = makeSprite(gaGoalNumber::kBackCell);
    layout();
}

void gaHUDItemGoalSplitTime::destroy() {
    gaHUDItemGoal::destroy();
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::remove(c, playerIndex);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::remove(c, playerIndex);
}

void gaHUDItemGoalSplitTime::createTexts() {
    gaHUDItemGoal::createTexts();
    label = gaHUDSprites::makeText("HUD_Sec", shownPos + labelOffset, 4, 500, kLabelColour, playerIndex);
}

void gaHUDItemGoalSplitTime::destroyTexts() {
    gaHUDItemGoal::destroyTexts();
    gaHUDSprites::removeText(label, playerIndex);
}

void gaHUDItemGoalSplitTime::computeOffsets() {
    gaHUDItemGoal::computeOffsets();
    const elVec2 k = getSheetScale();
    labelOffset = elVec2(-28.0f * k.x, 25.0f * k.y);
    numberOffset = elVec2(-85.0f * k.x, 35.0f * k.y);
}

void gaHUDItemGoalSplitTime::placeVisuals() {
    gaHUDItemGoal::placeVisuals();
    const elVec2 k = getSheetScale();
    // Cells 2 and 5 are narrow: before each of them x steps back by wide − narrow, then advances
    // by narrow. With k.x = 1, wide is 16.8125 and narrow is 13, so cell 2 starts at 29.8125
    // instead of 33.625.
    const float wide = 365.0f * k.x * 0.0625f - 6.0f * k.x;
    const float narrow = 13.0f * k.x;
    float x = shownPos.x + numberOffset.x;
    for (int32_t i = 0; i < kCells; ++i) {
        const bool isNarrow = i == 2 || i == 5;
        if (isNarrow) x -= wide - narrow;
        for (elSSP<elVisual2d>* row : {numberCells, numberBacks})
            if (row[i]) row[i]->setPosition(x, shownPos.y + numberOffset.y);
        x += isNarrow ? narrow : wide;
    }
    if (label) label->setPosition(shownPos + labelOffset);
    gaGoalNumber::placeLabel(label.get(), numberCells, 1, kCells - 1, k.x, 5.0f);
}

// timeCells turns the time into one frame per cell, and the number and back rows take the same
// frames. Once noGoalLeft is set, every cell gets kLeadNone.
void gaHUDItemGoalSplitTime::writeTime(float x) {
    int32_t cells[kCells];
    gaGoalNumber::timeCells(x, cells);
    if (noGoalLeft)
        for (int32_t& c : cells) c = gaGoalNumber::kLeadNone;
    for (int32_t i = 0; i < kCells; ++i)
        for (elSSP<elVisual2d>* row : {numberCells, numberBacks}) {
            gaHUDSprites::setFrame(row[i].get(), cells[i]);
            gaHUDSprites::show(row[i].get(), visible != 0);
        }
    // Cell 0 and its back are hidden when the time is exactly 0, and always in the burnout event.
    if (x == 0.0f || gaHUDSources::get().eventType() == kBurnout) {
        gaHUDSprites::show(numberCells[0].get(), false);
        gaHUDSprites::show(numberBacks[0].get(), false);
    }
    gaGoalNumber::placeLabel(label.get(), numberCells, 1, kCells - 1, getSheetScale().x, 5.0f);
}

void gaHUDItemGoalSplitTime::update() {
    const gaHUDSources& src = gaHUDSources::get();
    const int32_t type = src.eventType();
    const bool lower = lowerIsBetter(type);
    const int32_t t = std::min(tier, 2);
    float g = goalValue(t);
    // Types outside both branches leave value as last set, so it carries over between frames until
    // reset.
    if (timedByRaceClock(type)) {
        value = src.raceClock();
    } else if (type == 19) {
        gaHUDStats stats;
        // If the stats cannot be read, the value is -1.
        value = src.stats(src.localPlayerId(playerIndex), stats) ? stats.timeToFinish : -1.0f;
    }
    if (!std::isfinite(value)) value = 0.0f;
    const float v = value;
    const auto meets = [&](float goal) { return lower ? v <= goal : v >= goal; };
    // within always tests tier 0's goal, whatever the current tier. The readout is looked up by id
    // on each update and skipped if it is absent or not a gaHUDItemGeneric.
    const bool within = meets(goalValue(0));
    if (hud)
        if (auto* readout = dynamic_cast<gaHUDItemGeneric*>(hud->findItem(kHUDSignedTime))) {
            readout->value = v;
            readout->valueSign = within ? 1 : -1;
        }
    if (meets(g) && tierReached[t] == 0) {
        lastReached = g;
        reachTier(t);
        ++tier;
    } else if (!lower) {
        if (v < lastReached)
            for (int32_t i = 2; i >= 0; --i) {
                if (v >= goalValue(i)) break;
                loseTier(i);
                tier = i;
                lastReached = i > 0 ? goalValue(i - 1) : 0.0f;
            }
    } else {
        // Lower-is-better types check on every frame, walking down from tier 2 and losing each
        // tier whose goal the value now exceeds. In the burnout event, losing tier 0 shows kNoGoal
        // and sets noGoalLeft, which blanks the cells until reset. The held types instead show the
        // goal one tier down, or tier 0's goal when i is 0.
        for (int32_t i = 2; i >= 0; --i) {
            if (v <= goalValue(i)) break;
            loseTier(i);
            tier = i;
            if (type == kBurnout && i == 0) {
                g = kNoGoal;
                noGoalLeft = 1;
            } else if (showsNextHeld(type)) {
                g = goalValue(std::max(i - 1, 0));
            }
        }
    }
    // writeTime runs only when the shown goal changes, so the blanking from noGoalLeft appears
    // when the goal switches to kNoGoal.
    if (g != shownGoal) {
        shownGoal = g;
        writeTime(g);
    }
}

void gaHUDItemGoalSplitTime::setVisible(bool on) {
    gaHUDItemGoal::setVisible(on);
    visible = on ? 1 : 0;
    writeTime(shownGoal);
    if (label) label->setVisible(on);
}

void gaHUDItemGoalSplitTime::applyAlpha(float a) {
    gaHUDItemGoal::applyAlpha(a);
    for (elSSP<elVisual2d>& c : numberCells) gaHUDSprites::setAlpha(c.get(), a);
    for (elSSP<elVisual2d>& c : numberBacks) gaHUDSprites::setAlpha(c.get(), a);
    if (label) label->setAlpha(a);
}

// noGoalLeft and value are cleared as well, so neither the burnout blanking nor a stale value
// carries into the next run.
void gaHUDItemGoalSplitTime::reset() {
    for (uint8_t& r : tierReached) r = 0;
    setVisible(visible != 0);
    tier = 0;
    shownGoal = 0.0f;
    lastReached = 0.0f;
    noGoalLeft = 0;
    value = 0.0f;
}
