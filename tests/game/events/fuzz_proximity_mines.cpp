// The proximity-mine table reader over script tables built from the bytes through
// the Lua API (no script code runs).
//
// Byte language, one value: op % 6 = 0 nil, 1 boolean, 2 number (signed byte, or a
// raw float when the next byte is odd), 3 a known key, 4 a short raw string, 5 a
// table of up to 11 entries (keys alternate between positions and known keys);
// tables nest four deep at most.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lua.h>
}

#include "engine/core/scriptcontext.h"
#include "engine/core/scriptref.h"
#include "game/events/proximitymines.h"

namespace {

const char* const kKeys[] = {"y21_event", "nodes", "id", "mines", "detach_point", "targetId", "t1", "t2",
                             "minSafeDistanceFromPlayer", "minHelicopterSpeed", "maxHelicopterSpeed",
                             "lastNodeId", "propVfxName", "hoverAtLastNode"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

struct byteReader {
    const uint8_t* p;
    size_t n;
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

void pushValue(lua_State* L, byteReader& in, int depth) {
    switch (in.next() % 6) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.next() & 1); break;
        case 2: {
            const uint8_t b = in.next();
            if (b & 1) {
                uint8_t raw[4] = {in.next(), in.next(), in.next(), in.next()};
                float f;
                std::memcpy(&f, raw, 4);
                lua_pushnumber(L, f);
            } else {
                lua_pushnumber(L, static_cast<int8_t>(b));
            }
            break;
        }
        case 3: lua_pushstring(L, kKeys[in.next() % kKeyCount]); break;
        case 4: {
            char text[16];
            const size_t length = in.next() % sizeof text;
            for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(in.next());
            lua_pushlstring(L, text, length);
            break;
        }
        default: {
            if (depth >= 4 || !lua_checkstack(L, 4)) {
                lua_pushnil(L);
                break;
            }
            lua_newtable(L);
            const int count = in.next() % 12;
            for (int i = 0; i < count; ++i) {
                const uint8_t k = in.next();
                if (k & 1)
                    lua_pushnumber(L, (k >> 1) % 12 + 1);
                else
                    lua_pushstring(L, kKeys[(k >> 1) % kKeyCount]);
                pushValue(L, in, depth + 1);
                if (lua_isnil(L, -1)) {
                    lua_pop(L, 2);
                    continue;
                }
                lua_rawset(L, -3);
            }
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    elScriptContext::initPool();
    byteReader in{data, size};
    elSSP<elScriptContext> context = elScriptContext::create(elResource("fuzz/none"));
    if (!context) return 0;
    lua_State* L = context->state();
    pushValue(L, in, 0);
    lua_setglobal(L, "y21_event");
    gaProximityMinesConfig config;
    config.read(context->getGlobal("y21_event"), "y21_event", [](const std::string& key, elVec3& out) {
        if (key != "y21_event_t1") return false;
        out = elVec3(1.0f, 0.0f, 2.0f);
        return true;
    });
    for (const auto& [id, entries] : config.nodes)
        for (const gaProximityMineEntry& e : entries)
            if (e.detachPoint < 0 || e.detachPoint > 3) __builtin_trap();
    for (const auto& [id, entries] : config.nodes) {
        (void)id;
        for (const gaProximityMineEntry& e : entries) {
            elVec3 v;
            if (gaMineDropVelocity(elVec3(0.0f, config.minSafeDistance, 0.0f), e.target, v) && v.y != 0.0f)
                __builtin_trap();
        }
    }
    return 0;
}
