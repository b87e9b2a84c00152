// The reader of "config/hud_messages": a global "MsgGroups" whose values are
// groups, each an array of entries {msgType, priority, events}. Groups are
// numbered in the table's key order. Bad entries are skipped one by one.
#include <cmath>
#include <cstdio>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/stats/msggroupmanager.h"

namespace {

// A message type: a whole number within 0..106, else -1.
int32_t readType(const elScriptRef& value) {
    // Non-numbers, infinities, NaN, negatives, values of 107 and up, and fractions are all
    // refused. For example, 106 gives 106 and 3.5 gives -1.
    if (value.type() != kScriptNumber) return -1;
    const double v = value.toFloat();
    if (!std::isfinite(v) || v < 0.0 || v >= gaMsgGroupManager::kMessages || v != std::trunc(v)) return -1;
    return static_cast<int32_t>(v);
}

// A priority truncated toward zero, saturated; NaN and non-numbers give 0.
int32_t readPriority(const elScriptRef& value) {
    if (value.type() != kScriptNumber) return 0;
    const double v = value.toFloat();
    // NaN is tested first because every comparison with it is false, and converting it to an
    // integer would be undefined.
    if (std::isnan(v)) return 0;
    // 2147483647.0 is exact as a double, so values at or above it give INT32_MAX. Values in range
    // truncate: -2.7 gives -2.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void gaMsgGroupManager::load() {
    // The script pool is set up before a context is created.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/hud_messages"));
    // A file that cannot be opened or read leaves the records unchanged.
    if (!context) return;
    loadFrom(context->getGlobal("MsgGroups"));
}

void gaMsgGroupManager::loadFrom(const elScriptRef& msgGroups) {
    if (msgGroups.type() != kScriptTable) return;
    int32_t group = 0;
    for (elScriptRef key = msgGroups.firstKey(); !key.isNil(); key = msgGroups.nextKey(key)) {
        const elScriptRef entries = msgGroups.get(key);
        if (entries.type() == kScriptTable) {
            const int32_t count = entries.getLength();
            // Entries are read by 0-based position, while the traces count them from 1.
            for (int32_t i = 0; i < count; ++i) {
                const elScriptRef entry = entries.getAt(i);
                if (entry.type() != kScriptTable) continue;
                const elScriptRef typeValue = entry.get("msgType");
                // An entry without msgType is skipped silently; an entry with a bad msgType is
                // traced.
                if (typeValue.isNil()) continue;
                const int32_t type = readType(typeValue);
                if (type < 0) {
                    std::fprintf(stderr, "hud_messages: entry %d of group %d has a bad msgType; skipped\n", i + 1, group);
                    continue;
                }
                std::vector<std::string> events;
                const elScriptRef names = entry.get("events");
                if (names.type() == kScriptTable) {
                    const int32_t n = names.getLength();
                    for (int32_t k = 0; k < n; ++k) {
                        const elScriptRef name = names.getAt(k);
                        // Names that are not strings are skipped without a trace.
                        if (name.type() != kScriptString) continue;
                        if (events.size() >= kMaxEventsPerType) {
                            std::fprintf(stderr, "hud_messages: type %d names more than %zu events; the rest are ignored\n",
                                         type, kMaxEventsPerType);
                            break;
                        }
                        events.emplace_back(name.toString());
                    }
                } else if (!names.isNil()) {
                    std::fprintf(stderr, "hud_messages: \"events\" of type %d is not an array; ignored\n", type);
                }
                // A missing or non-numeric priority gives 0. The type was already checked, so
                // addEntry cannot refuse it here.
                addEntry(type, readPriority(entry.get("priority")), group, events);
            }
        }
        // Incremented for every key, even one whose value is not a table, so group numbers follow
        // key positions.
        ++group;
    }
}
