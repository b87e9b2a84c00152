// The proximity-mine table reader over script tables built from the bytes through
// the Lua API (no script code runs).
//
// Byte language: tests/support/fuzzscripttable.h (signed-byte numbers taken as they are).
#include <cstddef>
#include <cstdint>

extern "C" {
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/events/proximitymines.h"
#include "tests/support/fuzzscripttable.h"

namespace {

// Builds one Lua value from the fuzzer's bytes with fuzzscript's byte reader, stores it as the
// global y21_event and hands it to gaProximityMinesConfig::read, so the reader only ever sees
// tables made through the Lua API. The key table steers generated tables toward the names the
// reader asks for. After reading, the input traps on either of two broken properties: a detach
// point outside 0..3, or a drop velocity that is solved successfully from (0, minSafeDistance, 0)
// to an entry's target but has a nonzero y.
const char* const kKeys[] = {"y21_event", "nodes", "id", "mines", "detach_point", "targetId", "t1", "t2",
                             "minSafeDistanceFromPlayer", "minHelicopterSpeed", "maxHelicopterSpeed",
                             "lastNodeId", "propVfxName", "hoverAtLastNode"};
// Taken from the array itself, so adding a key to kKeys needs no second edit.
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

const fuzzscript::keySet kKeySet{kKeys, kKeyCount, 1.0};

// Binds kKeySet so the call below passes only the state, the reader and the nesting depth, which
// starts at 0 for the top value.
void pushValue(lua_State* L, fuzzscript::byteReader& in, int depth) {
    fuzzscript::pushValue(L, in, kKeySet, depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The script pool is readied on every input, before any context is created.
    elScriptContext::initPool();
    fuzzscript::byteReader in{data, size};
    elSSP<elScriptContext> context = elScriptContext::create(elResource("fuzz/none"));
    // If no context can be made the input is skipped; returning 0 lets the fuzzer go on.
    if (!context) return 0;
    lua_State* L = context->state();
    pushValue(L, in, 0);
    lua_setglobal(L, "y21_event");
    gaProximityMinesConfig config;
    // Only the name "y21_event_t1" resolves, to (1, 0, 2); every other name answers false.
    config.read(context->getGlobal("y21_event"), "y21_event", [](const std::string& key, elVec3& out) {
        if (key != "y21_event_t1") return false;
        out = elVec3(1.0f, 0.0f, 2.0f);
        return true;
    });
    // __builtin_trap aborts the process, which makes the fuzzer keep this input as a crash.
    for (const auto& [id, entries] : config.nodes)
        for (const gaProximityMineEntry& e : entries)
            if (e.detachPoint < 0 || e.detachPoint > 3) __builtin_trap();
    for (const auto& [id, entries] : config.nodes) {
        (void)id;
        for (const gaProximityMineEntry& e : entries) {
            elVec3 v;
            // The check applies only when the solve succeeds; a failed solve is allowed.
            if (gaMineDropVelocity(elVec3(0.0f, config.minSafeDistance, 0.0f), e.target, v) && v.y != 0.0f)
                __builtin_trap();
        }
    }
    return 0;
}
