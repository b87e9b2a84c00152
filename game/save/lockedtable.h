// The lockable items of the game, read from the configuration script
// "config/locked": its global "items" is an array of rows {name, event or
// cost}. A string second value names the event whose completion unlocks the
// item; a number is its token cost.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"

class elScriptRef;

struct gaLockedItem {
    elName name;
    // Event whose completion unlocks the item, or none.
    elName unlockEvent;
    // Token cost, truncated toward zero; never negative.
    int32_t cost = 0;
    // The row's position; it indexes the progression chunk's item states.
    int32_t rowIndex = 0;
};

// Reads the rows of an "items" table in array order. A row that is not a
// {string, string or number} pair keeps its place as a placeholder with no
// name, so later rows keep their indices into saved profiles.
std::vector<gaLockedItem> gaReadLockedRows(const elScriptRef& items);

// Runs the script and reads its "items"; a missing script or global gives an
// empty table.
std::vector<gaLockedItem> gaReadLockedTable(const char* scriptName = "config/locked");
