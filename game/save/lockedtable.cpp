/*
 * Turns the configuration script's items table into lockable-item rows, one per array position.
 * Each position gives an entry whether or not its row reads, so an item's index stays its position
 * in the script.
 */
#include "game/save/lockedtable.h"

#include <cmath>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"

namespace {

// Truncated toward zero into 0..INT32_MAX; NaN gives 0.
int32_t costFromNumber(float value) {
    // The negated comparison catches NaN as well as zero and negatives: -3.5 and NaN both give 0.
    if (!(value > 0.0f)) return 0;
    // Values at or above 2^31 would overflow the cast and are clamped: 1e10 gives INT32_MAX, 12.9
    // gives 12.
    if (value >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

std::vector<gaLockedItem> gaReadLockedRows(const elScriptRef& items) {
    std::vector<gaLockedItem> rows;
    if (items.type() != kScriptTable) return rows;
    int32_t count = items.getLength();
    // A negative length is read as an empty table.
    if (count < 0) count = 0;
    rows.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        gaLockedItem item;
        item.rowIndex = i;
        elScriptRef row = items.getAt(i);
        if (row.type() == kScriptTable) {
            elScriptRef name = row.getAt(0);
            elScriptRef second = row.getAt(1);
            // A row must hold a string name and a string or number second value; otherwise the
            // default entry is still pushed, keeping later indices.
            if (name.type() == kScriptString && (second.type() == kScriptString || second.type() == kScriptNumber)) {
                item.name = name.toString();
                if (second.type() == kScriptString) item.unlockEvent = second.toString();
                else item.cost = costFromNumber(second.toFloat());
            }
        }
        rows.push_back(item);
    }
    return rows;
}

std::vector<gaLockedItem> gaReadLockedTable(const char* scriptName) {
    // The script pool is initialised before a context is created from the resource.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource(scriptName));
    if (!context) return {};
    return gaReadLockedRows(context->getGlobal("items"));
}
