/*
 * Fills the grid's start positions from the grid script: load stores the name and empties the list
 * before the walk, while loadFrom only appends, so calling it again adds to what is already there.
 */
#include "game/base/startinggrid.h"

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"

void gaStartingGrid::load(const char* name) {
    gridName = name ? name : "";
    positions.clear();
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/grid"));
    if (!context) return;
    loadFrom(context->getGlobal("startingGrids"));
}

void gaStartingGrid::loadFrom(const elScriptRef& grids) {
    if (grids.type() != kScriptTable || gridName.index() < 0) return;
    // Every matching key appends its positions: the walk does not stop at the first.
    for (elScriptRef key = grids.firstKey(); !key.isNil(); key = grids.nextKey(key)) {
        const char* text = key.type() == kScriptString ? key.toString() : nullptr;
        if (!text || !(elName(text) == gridName)) continue;
        const elScriptRef list = grids.get(key);
        if (list.type() != kScriptTable) continue;
        // Each matching list yields eight positions read at indices 0 to 7, so two matching keys
        // give sixteen.
        for (int32_t i = 0; i < kSlots; ++i) {
            const elScriptRef entry = list.getAt(i);
            positions.emplace_back(entry.getFloatAt(0), entry.getFloatAt(1), entry.getFloatAt(2));
        }
    }
}
