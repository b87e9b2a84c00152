/*
 * Draws HUD numbers as rows of sprite cells. writeGrouped clamps a value, prints it and maps its
 * digits and thousands separators onto number and back cells, hiding the unused ones. timeCells
 * turns seconds into seven cell frames. placeLabel puts a label after the first hidden cell, so it
 * follows where the number ended.
 */
#include "game/hud/goals/goalnumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/hudsprites.h"

namespace gaGoalNumber {

// Adds a 9 for each digit count whose grouped width fits. For capacity 5, four digits need 5 cells
// (9,999) and five need 6, so the result is 9999.
int32_t largestFitting(int32_t capacity) {
    int64_t best = 0;
    for (int32_t digits = 1; digits <= 9; ++digits) {
        const int32_t cells = digits > 3 ? digits + digits / 3 - (digits % 3 == 0 ? 1 : 0) : digits;
        if (cells > capacity) break;
        best = best * 10 + 9;
    }
    return int32_t(best);
}

void writeGrouped(elSSP<elVisual2d>* cells, elSSP<elVisual2d>* backs, int32_t capacity, int32_t value,
                  const elVec2& at, float wide, float narrow, bool visible) {
    // A negative number would print a '-' with no cell; a long one would lose
    // its last digits.
    if (value < 0) value = 0;
    const int32_t largest = largestFitting(capacity);
    if (value > largest) value = largest;
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    const int32_t len = int32_t(std::strlen(text));
    int32_t count = len;
    if (len > 3) count = len + len / 3 - (len % 3 == 0 ? 1 : 0);
    const int32_t digits = len;
    float x = at.x;
    const float y = at.y;
    int32_t c = 0;
    int32_t prev = 0;
    int32_t i = 0;
    for (; i < count && i < capacity; ++i) {
        // The separator test counts the digits still to print, and a separator just placed forces
        // 0 so two never follow. For example, 12345 becomes 1 2 , 3 4 5 in six cells.
        const int32_t remaining = prev == kThousands ? 0 : digits - c;
        int32_t cell;
        if (i > 0 && remaining > 0 && remaining % 3 == 0) {
            cell = kThousands;
        } else {
            cell = c < len ? text[c] - '0' : 0;
            ++c;
        }
        const bool isNarrow = cell == kMinutes || cell == kFraction || cell == kThousands;
        // Narrow cells are pulled back by the width difference before they are placed.
        if (isNarrow) x -= wide - narrow;
        for (elSSP<elVisual2d>* row : {cells, backs}) {
            if (!row || !row[i]) continue;
            gaHUDSprites::setFrame(row[i].get(), cell);
            gaHUDSprites::show(row[i].get(), visible);
            row[i]->setPosition(x, y);
        }
        x += isNarrow ? narrow : wide;
        prev = cell;
    }
    // Unused cells are hidden and parked at the end x, which is the position placeLabel reads from
    // the first hidden cell.
    for (; i < capacity; ++i)
        for (elSSP<elVisual2d>* row : {cells, backs}) {
            if (!row || !row[i]) continue;
            gaHUDSprites::show(row[i].get(), false);
            row[i]->setPosition(x, y);
        }
}

void timeCells(float x, int32_t out[7]) {
    if (!std::isfinite(x)) x = 0.0f;
    // Minutes wrap at ten; the bound only keeps the whole part an integer.
    const float magnitude = std::fmin(std::fabs(x), 1.0e9f);
    const int32_t s = int32_t(magnitude);
    // Only positive times get the lead cell, and negatives show their magnitude's digits. For
    // example, 75.5 gives minutes 1, seconds 1 5 and tenths 5.
    out[0] = x > 0.0f ? kLeadPositive : kLeadNone;
    out[1] = (s / 60) % 10;
    out[2] = kMinutes;
    out[3] = (s % 60) / 10;
    out[4] = (s % 60) % 10;
    out[5] = kFraction;
    out[6] = int32_t((magnitude - float(s)) * 10.0f) % 10;
}

void placeLabel(elUIItemText* label, elSSP<elVisual2d>* cells, int32_t first, int32_t last, float scaleX,
                float lastFactor) {
    if (!label || !cells) return;
    int32_t taken = last;
    for (int32_t i = first; i <= last; ++i)
        if (cells[i] && !cells[i]->shown) {
            taken = i;
            break;
        }
    if (!cells[taken]) return;
    const float f = taken == last ? lastFactor : 1.0f;
    label->setPosition(elVec2(cells[taken]->position.x + 5.0f * scaleX * f, label->position.y));
}

}  // namespace gaGoalNumber
