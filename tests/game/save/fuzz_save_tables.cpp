// The configuration table readers over arbitrary script text: the text is run
// in a fresh context with a memory budget and an instruction limit, then its
// "items" global goes through the locked-items reader and its "progression"
// global through the career table reader.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/save/lockedtable.h"
#include "game/save/progressiontable.h"
#include "tests/support/memoryfiles.h"
#include "tests/support/scriptlimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Precompiled chunks come only from the game's own packs.
    if (size > 0 && data[0] == 0x1B) return 0;
    static memoryFileManager* files = new memoryFileManager();
    (void)files;
    elScriptContext::initPool();
    elSSP<elScriptContext> ctx = elScriptContext::create(elResource("fuzz_missing_script"));
    if (!ctx || ctx->state() == nullptr) return 0;
    lua_State* L = ctx->state();
    scriptlimits::apply(L);
    std::string text(reinterpret_cast<const char*>(data), size);
    ctx->runChunk(text.data(), text.size(), "fuzz");
    std::vector<gaLockedItem> rows = gaReadLockedRows(ctx->getGlobal("items"));
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rowIndex != static_cast<int32_t>(i) || rows[i].cost < 0) __builtin_trap();
    std::vector<gaProgression::Group> groups;
    int32_t eventCount = 0, groupCount = 0;
    gaReadProgressionGroups(ctx->getGlobal("progression"), groups, eventCount, groupCount);
    size_t events = 0;
    for (const auto& g : groups) {
        events += g.events.size();
        for (const gaEventInfo& e : g.events)
            if (e.predecessors.size() > 4096) __builtin_trap();
    }
    if (events != static_cast<size_t>(eventCount)) __builtin_trap();
    return 0;
}
