/*
 * Reads the per-event universal trigger script and pulls out one trigger's entry. The loader
 * builds a script context, fetches the global table named by the event id, and hands it to the
 * reader. The reader scans the `triggers` list for an exact name match and fills the three name
 * lists from it.
 */
#include "game/trigger/kinds/universalconfig.h"

#include <cstring>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"

namespace {

// Arrays are read from the first index; a table without array part counts
// its key/value pairs instead.
int32_t countOf(const elScriptRef& table) {
    int32_t n = table.getLength();
    // A positive array length is used as is. Only a length of zero falls back to counting keys.
    if (n > 0) return n;
    n = 0;
    // The key walk is capped at 100000 entries.
    for (elScriptRef k = table.firstKey(); !k.isNil() && n < 100000; k = table.nextKey(k)) ++n;
    return n;
}

void readNames(const elScriptRef& list, const char* field, std::vector<std::string>& out) {
    // Cleared up front so that a non-table list leaves the output empty, never stale.
    out.clear();
    if (list.type() != kScriptTable) return;
    const int32_t n = countOf(list);
    for (int32_t i = 0; i < n; ++i) {
        const elScriptRef item = list.getAt(i);
        if (item.type() != kScriptTable) continue;
        const elScriptRef name = item.get(field);
        if (name.type() != kScriptString) continue;
        const char* text = name.toString();
        if (text) out.emplace_back(text);
    }
}

}  // namespace

bool gaReadUniversalEntry(const elScriptRef& eventTable, const char* triggerName, gaUniversalConfigEntry& out) {
    // The output is reset first, so every false return leaves an empty entry.
    out = gaUniversalConfigEntry();
    if (!triggerName || eventTable.type() != kScriptTable) return false;
    const elScriptRef triggers = eventTable.get("triggers");
    if (triggers.type() != kScriptTable) return false;
    const int32_t n = countOf(triggers);
    for (int32_t i = 0; i < n; ++i) {
        const elScriptRef entry = triggers.getAt(i);
        if (entry.type() != kScriptTable) continue;
        const elScriptRef name = entry.get("triggerName");
        if (name.type() != kScriptString) continue;
        const char* text = name.toString();
        // The match is exact and case-sensitive, via strcmp.
        if (!text || std::strcmp(text, triggerName) != 0) continue;
        // The first matching entry wins; later ones with the same name are ignored.
        readNames(entry.get("VFXNames"), "VFXName", out.vfxNames);
        readNames(entry.get("SFXnames"), "SFXname", out.sfxNames);
        readNames(entry.get("ANMnames"), "ANMname", out.anmNames);
        return true;
    }
    return false;
}

bool gaLoadUniversalEntry(const char* eventId, const char* triggerName, gaUniversalConfigEntry& out) {
    out = gaUniversalConfigEntry();
    if (!eventId || !*eventId) return false;
    // The context pool is initialised before a context is created. The script is loaded afresh on
    // every call.
    elScriptContext::initPool();
    elSSP<elScriptContext> context = elScriptContext::create(elResource("config/universal_trigger"));
    if (!context) return false;
    // A missing event global is not a table, so the reader returns false with an empty entry.
    return gaReadUniversalEntry(context->getGlobal(eventId), triggerName, out);
}
