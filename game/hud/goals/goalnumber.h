#pragma once
// The number rows of the goal panels: cells cut from one strip of the sheet,
// written as grouped numbers (thousands separators) or as times, and the label
// placed after the last cell shown.
#include <cstdint>

#include "engine/core/memory/ssp.h"
#include "engine/ui/uiitemtext.h"
#include "engine/visual/visual2d.h"
#include "game/hud/hudsprites.h"

namespace gaGoalNumber {

enum Cell : int32_t {
    kLeadPositive = 11,
    kMinutes = 12,
    kFraction = 13,
    kThousands = 14,
    kLeadNone = 15,
};

// The strip every goal panel's number cells come from, in design pixels.
constexpr float kStripX = 0, kStripY = 942, kStripW = 365, kStripH = 30;
constexpr int32_t kStripColumns = 16;
// A number cell (additive) and the back cell drawn under it.
inline constexpr gaHUDSpriteRow kNumberCell{"ui_cutup", kStripX, kStripY, kStripW, kStripH, 1, kStripColumns, -1,
                                             3, true, 100, 1.0f};
inline constexpr gaHUDSpriteRow kBackCell{"ui_cutup_bg", kStripX, kStripY, kStripW, kStripH, 1, kStripColumns, -1,
                                           3, false, 50, 1.0f};

// Writes `value` grouped in threes into `capacity` cells starting at `at`;
// the cells left over are hidden and moved to where the number ends. Values
// below 0 show 0; values too long for the cells show the largest that fits.
void writeGrouped(elSSP<elVisual2d>* cells, elSSP<elVisual2d>* backs, int32_t capacity, int32_t value,
                  const elVec2& at, float wide, float narrow, bool visible);
// The largest value whose grouped form fits `capacity` cells.
int32_t largestFitting(int32_t capacity);

// The cells of a time: lead, minutes, separator, seconds (two), separator,
// tenths. Non-finite values read 0; the digits are of the magnitude.
void timeCells(float seconds, int32_t out[7]);

// Moves `label` after the first hidden cell of [first, last] (or the last
// cell when all are shown): its x := that cell's x + 5 · scale · f, where f is
// `lastFactor` for the last cell of the range, else 1.
void placeLabel(elUIItemText* label, elSSP<elVisual2d>* cells, int32_t first, int32_t last, float scaleX,
                float lastFactor);

}  // namespace gaGoalNumber
